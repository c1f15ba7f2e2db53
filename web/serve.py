#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 for playing and for the browser tests.

Sends the two headers that make the page cross-origin isolated, which the
build with web workers needs. Files whose names carry their content's hash
(name.0123456789.ext) never change, so browsers keep them for a year; the
page and the few small files naming them are checked again at every load
(an unchanged one costs a 304). Where the build left a precompressed copy
beside a file (.br, .gz), the smallest one the browser accepts is sent.
Usage: serve.py FOLDER [PORT]   (PORT 0 picks a free one; the address is printed)
"""
import email.utils
import functools
import http.server
import os
import re
import sys

HASHED = re.compile(r"\.[0-9a-f]{10}\.[A-Za-z0-9]+$")
# In order of preference: brotli is the smaller.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses one)."""
    codings = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        m = re.search(r"q\s*=\s*([0-9.]+)", params)
        if m:
            try:
                q = float(m.group(1))
            except ValueError:
                q = 0.0
        if name and q > 0:
            codings.add(name.strip().lower())
    return codings


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json", ".ttf": "font/ttf", ".png": "image/png"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        index = os.path.join(path, "index.html")
        if os.path.isdir(path) and self.path.split("?")[0].endswith("/") and os.path.isfile(index):
            path = index
        if not os.path.isfile(path):
            return super().send_head()  # other folders and the 404
        name = os.path.basename(path)
        # Precompressed copies are served in place of their file, never asked
        # for by name.
        if name.endswith((".br", ".gz")):
            self.send_error(404)
            return None
        body, coding = path, None
        wanted = accepted(self.headers.get("Accept-Encoding"))
        for enc, suffix in ENCODINGS:
            if enc in wanted and os.path.isfile(path + suffix):
                body, coding = path + suffix, enc
                break
        try:
            f = open(body, "rb")
        except OSError:
            self.send_error(404)
            return None
        stat = os.fstat(f.fileno())
        modified = email.utils.formatdate(int(stat.st_mtime), usegmt=True)
        if self.headers.get("If-Modified-Since") == modified and not HASHED.search(name):
            f.close()
            self.send_response(304)
            self.send_caching(name)
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", modified)
        self.send_caching(name)
        self.end_headers()
        return f

    def send_caching(self, name):
        if HASHED.search(name):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")

    def log_message(self, fmt, *args):  # quiet: the tests print what matters
        pass


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    handler = functools.partial(Handler, directory=sys.argv[1])
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"Blockhaven in the browser: http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
