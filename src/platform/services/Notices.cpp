/*
 * Keeps the board as an engine service, so later callers get the same pending notices.
 */
#include "platform/services/Notices.h"

#include "platform/engine/Engine.h"

namespace bh {

NoticeBoard& Notices(Engine& engine) {
  if (NoticeBoard* board = engine.GetService<NoticeBoard>()) return *board;
  auto board = std::make_shared<NoticeBoard>();
  engine.SetService(board);
  return *board;
}

}  // namespace bh
