/*
 * Sets both ISP buffers to kSendBufEntries zero bytes and fills every KSX page record with 0xFF.
 */
#include "flashwriter/FlashPen.h"

namespace flashwriter {

FlashPen::FlashPen() : IspSendBuf(kSendBufEntries, 0), IspRecvBuf(kSendBufEntries, 0) {
    for (auto& record : KsxPageTable.Records) record.fill(0xFF);
}

}  // namespace flashwriter
