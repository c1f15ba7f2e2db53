// The harness's own check program: what it prints, where, and how it ends
// are all chosen by its arguments, so the self-test can tell exactly which
// bytes and which status came back through the emulator.
//   emu-echo STATUS ARGS...   each ARG on stdout in brackets, no final
//                             newline; a line on stderr; exit STATUS, or
//                             die of SIGABRT when STATUS is "abort"
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  for (int i = 2; i < argc; ++i) printf("[%s]%s", argv[i], i + 1 < argc ? "\n" : "");
  // Bytes a terminal would rewrite if the console were not raw.
  printf("%s", argc > 2 ? "\r\t\x01\xff" : "");
  // Something marker-like must not end the run or change its status.
  printf("\n@@BH-EMU-EXIT 7@@");
  fflush(stdout);
  fprintf(stderr, "to stderr: %d args\n", argc - 2);
  fflush(stderr);
  if (strcmp(argv[1], "abort") == 0) abort();
  return atoi(argv[1]);
}
