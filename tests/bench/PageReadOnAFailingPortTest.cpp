// The page read over a printer port whose reads stop working part-way (the
// device unplugged): a read that failed is no register value, so the read
// ends in its failure text, never in "  O.K.".

#include <gtest/gtest.h>

#include "bench/ControlRegisterPage.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "ui/Label.h"

namespace {

TEST(PageRead, APortWhoseReadsFailEndsInReadFailed) {
    // From the first access, in the first registers, near the end.
    for (const int accesses : {0, 3000, 50000}) {
        SCOPED_TRACE(accesses);
        testing_support::MainWindowBench f;
        vex::SetCommType(f.app.link, vex::kCommIic);
        f.app.link.SetScalerType(1);
        f.board.printerPort.SetReadsFailAfter(accesses);
        EXPECT_FALSE(f.Main().controlRegister->RegReadPage(0));
        EXPECT_EQ(f.Main().controlRegister->lbStatus->Caption(), "  Read failed");
    }
}

}  // namespace
