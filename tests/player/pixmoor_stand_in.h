#pragma once
// The test process plays the running Pixmoor: it holds Pixmoor's instance lock and listens on
// its relay socket, so whatever the player (or a started pixmoor) sends to Pixmoor lands here.

#include "suite/app_identity.h"
#include "suite/relay_server.h"
#include "suite/single_instance.h"

#include <QSignalSpy>

struct PixmoorStandIn {
    ks::InstanceLock lock{ks::app::kPixmoorId};
    ks::RelayServer server;
    QSignalSpy received{&server, &ks::RelayServer::commandReceived};

    bool start() { return lock.tryAcquire() && server.listen(lock.socketPath()); }
};
