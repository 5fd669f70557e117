// The users family of the local service (all after the session, on the token's user):
//   GET    /service/games/<gid>/users/<uid>            -> 200 {"user": U}
//   GET    /service/games/<gid>/users/<uid>/detail     -> 200 {"user": U with challenge statistics}
//   PUT    /service/games/<gid>/users/<uid> {"user"}   -> 201 {"user": U}, or 422 with error code 31
//          and the refused fields' bits in "details" (1 e-mail taken, 2 e-mail invalid, 4 login
//          taken, 8 login invalid, 16 login too short); only the token's own user.
//   GET    /service/games/<gid>/users/<uid>/context    -> 200 {"version", "context"}
//   POST   /service/games/<gid>/users/<uid>/context    -> 201 {"version", "context"} when the
//          version sent is the current one, else 409 with the current ones
//   GET    /service/users/<uid>/buddies                -> 200 {"user": U with "buddies": [U...]}
//   POST   /service/users/<uid>/buddies {"buddyhood"}  -> 201 {"user": U(buddy)}
//   DELETE /service/users/<uid>/buddies/<bid>          -> 200 {"user": U}
//   GET    /service/users/<uid>/games/<gid>/buddies {"search_list", "limit"} -> 200 {"user": U with
//          "buddies": [U...]}: the buddies of uid who play the game (at most "limit" of them)
//   GET    /service[/games/<gid>]/users {"search_list": {"name", "definition": {"search"}},
//          "limit", "offset"?} -> 200 [{"user": U}, ...] ordered by login, or {"users_count": n}
//          when more than the limit match
// Buddies live in ServiceState::family("buddies") as {uid: [ids]}, contexts in
// family("contexts") as {uid: {"version", "context"}}. Passwords are kept apart and never sent.
#pragma once

#include "ruvu_service/emulator.h"

namespace ruvu::service {

void addUsersFamily(Emulator& emulator);

} // namespace ruvu::service
