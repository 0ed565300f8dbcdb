#include "deskhand/ping.h"

namespace deskhand {

void handlePing(Context& context, const Command&) { context.out.respondOk("pong"); }

}  // namespace deskhand
