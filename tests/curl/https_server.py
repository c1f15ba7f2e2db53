#!/usr/bin/env python3
"""HTTPS test server for the web client and the ad switch tests.

Serves on 127.0.0.1 only, writes its port to a file, and ends by itself after
a deadline or a bounded number of requests. Replies are picked by path:
  /index.php/getNewSwitch?id=ID   switch replies by ID (see REPLIES and do_GET;
                                  "moved" is a 302 whose body is a good reply)
  /echo                           echoes a POST body and its content type
BH_TEST_SWITCH_AS, when set to OLD=NEW, answers id OLD as it answers NEW (so a
game that asks only for its own ids can be given any reply).
"""
import json
import os
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

MAX_REQUESTS = 200
HANG_SECONDS = 4.0

REPLIES = {
    "18426": (200, {"data": {"id": 18426, "is_free": 0, "interval": 30, "is_in_time": 0}}),
    "good": (200, {"data": {"id": 18426, "is_free": 0, "interval": 30, "is_in_time": 0}}),
    "strings": (200, {"data": {"id": "7", "is_free": "1", "interval": "12.5", "is_in_time": "0"}}),
    "null": (200, {"data": None}),
    "x": (200, {"data": {"id": 5, "is_free": 0, "interval": 10, "is_in_time": "x"}}),
}


# Hostile replies: nesting far past any reader's stack (about 470 KB, under
# the client's 1 MiB cap) and bytes that are not UTF-8.
NESTING = 80000
RAW_REPLIES = {
    "nested": b'{"data":{"id":' + b'{"a":' * NESTING + b"1" + b"}" * NESTING +
              b',"is_free":0,"interval":1,"is_in_time":1}}',
    "nestedarray": b'{"data":{"id":1,"is_free":0,"interval":1,"is_in_time":' + b"[" * NESTING +
                   b"]" * NESTING + b"}}",
    "badutf8": b'{"data":{"id":"\xff\xfe","is_free":0,"interval":1,"is_in_time":0}}',
}
ALIAS = dict([os.environ["BH_TEST_SWITCH_AS"].split("=", 1)]) if "=" in os.environ.get("BH_TEST_SWITCH_AS", "") else {}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="application/json", headers=None):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        url = urlparse(self.path)
        if url.path != "/index.php/getNewSwitch":
            self.reply(404, "{}")
            return
        ident = parse_qs(url.query).get("id", [""])[0]
        ident = ALIAS.get(ident, ident)
        if ident in RAW_REPLIES:
            self.reply(200, RAW_REPLIES[ident])
        elif ident in REPLIES:
            status, body = REPLIES[ident]
            self.reply(status, json.dumps(body))
        elif ident == "moved":
            # A body that would pass for a good record if the redirect were taken for the reply.
            self.reply(302, json.dumps(REPLIES["good"][1]), headers={"Location": "/index.php/getNewSwitch?id=good"})
        elif ident == "notjson":
            self.reply(200, "<html>switch offline</html>", "text/html")
        elif ident == "500":
            self.reply(500, "{\"error\":\"boom\"}")
        elif ident == "big":
            chunk = b"x" * 65536
            total = 2 * 1024 * 1024
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(total))
            self.end_headers()
            try:
                for _ in range(total // len(chunk)):
                    self.wfile.write(chunk)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass
        elif ident == "hang":
            time.sleep(HANG_SECONDS)
        else:
            self.reply(404, "{}")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(min(length, 65536)).decode("utf-8", "replace")
        if urlparse(self.path).path == "/echo":
            self.reply(200, json.dumps({"body": body, "type": self.headers.get("Content-Type", "")}))
        else:
            self.reply(404, "{}")


class Server(ThreadingHTTPServer):
    daemon_threads = True
    timed_out = False

    def handle_timeout(self):
        self.timed_out = True


def main():
    cert, key, port_file, lifetime = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.timeout = 0.2
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(port_file + ".tmp", port_file)
    deadline = time.monotonic() + lifetime
    handled = 0
    while time.monotonic() < deadline and handled < MAX_REQUESTS:
        server.timed_out = False
        server.handle_request()
        if not server.timed_out:
            handled += 1
    server.server_close()


if __name__ == "__main__":
    main()
