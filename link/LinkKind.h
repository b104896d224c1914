#pragma once
// The link kinds by number, for link/ and app/ (the connection window's radio
// lists them in this order) and their tests: a LinkKind made from a kind, a
// kind read from one, the stored link read and set. No other layer includes
// this header (the layer check refuses it there): a layer above the link
// hands its LinkKind on and asks the link a named question, so it cannot
// branch on the kind.

#include "link/BoardLink.h"

namespace vex {

enum CommTypes : int { kCommIic = 0, kCommRs232 = 1, kCommDdcci = 2, kCommUsb = 3 };

struct LinkKinds {
    static constexpr LinkKind Of(int commType) { return LinkKind(commType); }
    static constexpr int CommTypeOf(LinkKind link) { return link.commType_; }
    static void SetCommType(BoardLink& link, int commType) { link.SetCommType(commType); }
};

constexpr LinkKind LinkOf(int commType) { return LinkKinds::Of(commType); }
constexpr int CommTypeOf(LinkKind link) { return LinkKinds::CommTypeOf(link); }
inline void SetCommType(BoardLink& link, int commType) { LinkKinds::SetCommType(link, commType); }

}  // namespace vex
