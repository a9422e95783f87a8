// The sound system's library and the Wayland client library print their own complaints to
// stderr while SDL probes them (no sound card, no compositor: normal on many machines). Routed
// here, they become the log's debug lines.
#pragma once

namespace tovi {

// Takes over both libraries' message handlers; the first call does it, later ones nothing.
void RouteSystemLibraryMessages();

} // namespace tovi
