// Prints the messages waiting in a game's outbox, one block per message, with
// line ends as the players' clients show them.
#include <cstdio>
#include <string>

#include "gamekit/outbox_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s GAME-DIRECTORY\n", argv[0]);
    return 2;
  }
  auto messages = zorvik::gamekit::readOutbox(argv[1]);
  for (const auto& message : messages) {
    std::string text = message.text;
    for (char& c : text) {
      if (c == '\r') c = '\n';
    }
    std::printf("--- to player %d ---\n%s\n", message.recipient, text.c_str());
  }
  std::printf("%zu message(s)\n", messages.size());
  return 0;
}
