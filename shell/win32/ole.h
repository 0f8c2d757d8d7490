#pragma once
// The folder browser's new style and the HTML dialog need OLE on the main thread; it is started
// on first use rather than at start-up, so an automatic run never pays for it.
void EnsureOleInitialized();
