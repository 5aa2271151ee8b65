#pragma once
// Registers this subsystem's window-template fragments and event handlers with the UI runtime.
void register_apiassist_page();
