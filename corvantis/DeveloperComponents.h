// Registers the developer panel's component types for scene files.
#pragma once

namespace Corvantis {
void RegisterDeveloperComponents();
}
