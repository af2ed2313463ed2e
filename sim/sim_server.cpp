/*
 * Binds the control, HTTP, optional command and per-board data listeners, then gives each listener
 * its own accept thread that hands every connection to a session thread. All serve functions share
 * the one SimService and the stop_ flag. Stop sets the flag, joins the acceptors before the
 * sessions, and only then closes the listeners. Start is meant to run once after construction, and
 * the destructor calls Stop.
 */
#include "sim/sim_server.h"

#include <algorithm>

#include "dal/core/log/log.h"
#include "sim/board_session.h"
#include "sim/command_channel.h"
#include "sim/control_session.h"
#include "sim/device_list_json.h"
#include "sim/http_session.h"

namespace qvtr::sim {
namespace {

// Accept waits at most this long, so each acceptor sees stop_ within about 100 ms.
constexpr int32_t kAcceptWaitMs = 100;

bool Bind(vrl::platform::TcpServer& listener, const std::string& address, int32_t port, const char* what,
          std::string& error) {
    // The range check comes before the narrowing cast, so 70000 reports a bad port instead of
    // wrapping to 4464.
    if (port < 0 || port > 65535) {
        error = std::string("bad ") + what + " port";
        return false;
    }
    if (!listener.Listen(address, static_cast<uint16_t>(port))) {
        error = std::string("cannot listen on the ") + what + " port " + std::to_string(port) + ": " +
                vrl::platform::StreamErrorText(listener.LastError());
        return false;
    }
    return true;
}

// The longest list reply the boards can make, each either as a board or as a bootloader.
size_t LongestListReply(const std::vector<std::unique_ptr<Board>>& boards) {
    // Starts from the length of the empty list, CRLF included. Each board then adds the larger of
    // its two JSON forms, plus one byte for a separating comma.
    size_t total = std::string("{\"boards\":[],\"bootloaders\":[]}\r\n").size();
    for (const auto& b : boards) {
        const BoardSpec& s = b->Spec();
        // Called after the data ports are bound, so the port digits counted are the real ones.
        BoardListing asBoard{s.id,          b->DataPort(), s.boardType, s.capabilities,
                             s.description, s.path,        s.fwVersion, s.serial};
        BootloaderListing asBootloader{s.boardType, s.description, s.bootloaderPath, s.bootloaderVersion, s.serial};
        total += std::max(BoardObjectJson(asBoard).size(), BootloaderObjectJson(asBootloader).size()) + 1;
    }
    return total;
}

}  // namespace

SimServer::SimServer(std::unique_ptr<SimService> service) : service_(std::move(service)) {}

SimServer::~SimServer() { Stop(); }

bool SimServer::Start(const ServerPorts& ports, std::string& error) {
    if (!Bind(control_, ports.address, ports.control, "control", error)) return false;
    if (!Bind(http_, ports.address, ports.http, "HTTP", error)) return false;
    // A negative command port skips the command channel: its listener stays closed and no acceptor
    // is started for it.
    if (ports.command >= 0 && !Bind(command_, ports.address, ports.command, "command", error)) return false;
    for (const auto& board : service_->Boards()) {
        auto listener = std::make_unique<vrl::platform::TcpServer>();
        if (!Bind(*listener, ports.address, board->Spec().dataPort,
                  ("data (board " + std::to_string(board->Id()) + ")").c_str(), error)) {
            return false;
        }
        // Stores the port the listener reports, so listings and PortsText show the port actually
        // bound. An early return leaves earlier listeners open until Stop closes them.
        board->SetDataPort(listener->Port());
        boardListeners_.push_back(std::move(listener));
    }
    if (LongestListReply(service_->Boards()) > kMaxControlReply) {
        error = "the board list would not fit one control reply of " + std::to_string(kMaxControlReply) +
                " bytes: fewer boards or shorter texts";
        return false;
    }
    // Stored only after every port is bound, so the text holds the final numbers.
    service_->SetPortsText(PortsText());

    // The acceptor lambdas keep a reference to the service owned by service_. The destructor runs
    // Stop, which joins every thread, before that member is destroyed.
    SimService& service = *service_;
    StartAcceptor(control_, "control", [this, &service](vrl::platform::TcpConnection c) {
        ServeControlConnection(std::move(c), service, stop_);
    });
    StartAcceptor(http_, "http", [this, &service](vrl::platform::TcpConnection c) {
        ServeHttpConnection(std::move(c), service, stop_);
    });
    if (command_.IsOpen()) {
        StartAcceptor(command_, "command", [this, &service](vrl::platform::TcpConnection c) {
            ServeCommandConnection(std::move(c), service, stop_);
        });
    }
    for (size_t i = 0; i < boardListeners_.size(); ++i) {
        // boardListeners_ was filled in the same order as Boards(), so index i pairs each listener
        // with its board.
        Board* board = service.Boards()[i].get();
        StartAcceptor(*boardListeners_[i], "board " + std::to_string(board->Id()),
                      [this, board, &service](vrl::platform::TcpConnection c) {
                          ServeBoardConnection(std::move(c), *board, service.Faults(), stop_);
                      });
    }
    LogMessage(LOG_INFO, "serving: %s", PortsText().c_str());
    return true;
}

void SimServer::StartAcceptor(vrl::platform::TcpServer& listener, std::string name, Serve serve) {
    // The thread holds the listener by reference; Stop joins it before closing or clearing any
    // listener.
    acceptors_.emplace_back([this, &listener, name = std::move(name), serve = std::move(serve)] {
        while (!stop_.load()) {
            vrl::platform::TcpConnection connection = listener.Accept(kAcceptWaitMs);
            if (!connection.IsOpen()) continue;
            // The connection is held by shared_ptr so the session closure can be copied while the
            // connection itself is only moved.
            auto shared = std::make_shared<vrl::platform::TcpConnection>(std::move(connection));
            // A refused connection is dropped at the end of this iteration, and the loop goes on
            // accepting.
            if (!sessions_.Start([serve, shared] { serve(std::move(*shared)); })) {
                LogMessage(LOG_WARNING, "%s: too many connections, one refused", name.c_str());
            }
        }
    });
}

// The order matters. stop_ comes first so every loop can end, and acceptors are joined before
// JoinAll so no new session starts after it. A second call finds no threads left.
void SimServer::Stop() {
    stop_.store(true);
    for (auto& t : acceptors_) {
        if (t.joinable()) t.join();
    }
    acceptors_.clear();
    sessions_.JoinAll();
    control_.Close();
    http_.Close();
    command_.Close();
    boardListeners_.clear();
}

uint16_t SimServer::BoardPort(int32_t id) const {
    const Board* board = service_->FindBoard(id);
    // 0 for an id no board has.
    return board != nullptr ? board->DataPort() : 0;
}

// E.g. "control=12120 http=12110 command=12130 boards=1:40001,2:40002".
std::string SimServer::PortsText() const {
    std::string text = "control=" + std::to_string(control_.Port()) + " http=" + std::to_string(http_.Port()) +
                       " command=" + std::to_string(command_.Port()) + " boards=";
    bool first = true;
    for (const auto& b : service_->Boards()) {
        if (!first) text += ',';
        first = false;
        text += std::to_string(b->Id()) + ":" + std::to_string(b->DataPort());
    }
    return text;
}

}  // namespace qvtr::sim
