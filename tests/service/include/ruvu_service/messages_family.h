// The messages family of the local service: POST "/service/games/<game id>/users/<user id>/message"
// {"message": M} -> 201 {"message": {}}; the message is appended to state.family("messages").
// Only the session's own user may send.
#pragma once

#include "ruvu_service/emulator.h"

namespace ruvu::service {

void addMessagesFamily(Emulator& emulator);

} // namespace ruvu::service
