// ruvu-service: the local social-gaming service for playing online without the real one.
//   ruvu-service --settings FILE --cert PEM --key PEM [--port N] [--ready-file FILE]
// Reads the same settings file as the game's client (basic_user, basic_password, body_key,
// game_id, game_secret), listens on 127.0.0.1 (port 0 or no --port: any free port), writes the
// chosen port into the ready file once it accepts connections, and runs until SIGINT or SIGTERM.
#include "ruvu_service/activities_family.h"
#include "ruvu_service/awards_family.h"
#include "ruvu_service/challenges_family.h"
#include "ruvu_service/emulator.h"
#include "ruvu_service/games_family.h"
#include "ruvu_service/messages_family.h"
#include "ruvu_service/rankings_family.h"
#include "ruvu_service/scores_family.h"
#include "ruvu_service/users_family.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

int usage() {
    std::fprintf(stderr, "usage: ruvu-service --settings FILE --cert PEM --key PEM [--port N] [--ready-file FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string settingsFile, cert, key, readyFile;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* value = nullptr;
        if (arg == "--settings" && (value = next())) settingsFile = value;
        else if (arg == "--cert" && (value = next())) cert = value;
        else if (arg == "--key" && (value = next())) key = value;
        else if (arg == "--ready-file" && (value = next())) readyFile = value;
        else if (arg == "--port" && (value = next())) {
            char* end = nullptr;
            long p = std::strtol(value, &end, 10);
            if (*end != '\0' || p < 0 || p > 65535) return usage();
            port = static_cast<int>(p);
        } else
            return usage();
    }
    if (settingsFile.empty() || cert.empty() || key.empty()) return usage();

    ruvu::service::SettingsMap settings;
    std::string error;
    ruvu::service::EmulatorConfig config;
    if (!ruvu::service::readSettingsFile(settingsFile, settings, &error) || !config.fromSettings(settings, &error)) {
        std::fprintf(stderr, "ruvu-service: %s\n", error.c_str());
        return 1;
    }
    config.certFile = cert;
    config.keyFile = key;
    config.port = port;

    ruvu::service::Emulator emulator(config);
    // Every service family the game's client speaks to. The first family whose route matches a
    // channel answers it, so the families with the longer fixed routes go first.
    ruvu::service::addActivitiesFamily(emulator);
    ruvu::service::addMessagesFamily(emulator);
    ruvu::service::addRankingsFamily(emulator);
    ruvu::service::addScoresFamily(emulator);
    ruvu::service::addAwardsFamily(emulator);
    ruvu::service::addChallengesFamily(emulator);
    ruvu::service::addGamesFamily(emulator);
    ruvu::service::addUsersFamily(emulator);
    if (!emulator.start()) {
        std::fprintf(stderr, "ruvu-service: %s\n", emulator.error().c_str());
        return 1;
    }
    // The stop signals stay blocked except while waiting, so one that comes early is not missed.
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    if (!readyFile.empty()) {
        std::string temp = readyFile + ".tmp";
        {
            std::ofstream out(temp);
            out << emulator.port() << "\n";
        }
        std::rename(temp.c_str(), readyFile.c_str());
    }
    std::fprintf(stderr, "ruvu-service: listening on %s\n", emulator.endpoint().c_str());
    while (!stopRequested) sigsuspend(&waitMask);
    emulator.stop();
    return 0;
}
