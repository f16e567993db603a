#include "platform/foundation/ParseQueue.h"

#include "platform/foundation/RunLoop.h"

namespace kestrova {

SerialOperationQueue& ParseQueue::shared() {
  static SerialOperationQueue queue("parse");
  return queue;
}

void ParseQueue::settle() {
  // A result handed back may start more work, which may hand back more.
  do {
    shared().waitUntilAllOperationsAreFinished();
  } while (RunLoop::main().drain() > 0 || shared().operationCount() > 0);
}

}  // namespace kestrova
