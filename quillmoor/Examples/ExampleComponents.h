// Registers the example screens' component types for scene files: "AdsManagerExampleScript".
#pragma once

namespace Quillmoor {
void RegisterExampleComponents();
}
