// The service client's reports to the library's root.
#pragma once

#include "dal/link/transaction_status.h"

namespace qvtr {

class TcpBridgeUpperLayerInterface {
public:
    // The request pump found the link dead; the result of the request that found it is handed out
    // after this. After a board link the pump then forgets host and device itself; a lost HTTP
    // link is let go by the upper layer, together with the host.
    virtual void ConnectionLost() = 0;
    // After each send and each receive of a transaction; nothing needs them by default.
    virtual void TxStatus(const TransactionStatus* /*status*/) {}
    virtual void RxStatus(const TransactionStatus* /*status*/) {}
    // Once at the end of every transaction, on the thread that ran it.
    virtual void RequestComplete(const TransactionStatus* status) = 0;
    virtual ~TcpBridgeUpperLayerInterface() = default;
};

}  // namespace qvtr
