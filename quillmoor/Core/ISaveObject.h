// Records that the monetization module persists.
#pragma once

namespace Quillmoor {

class ISaveObject {
public:
    virtual ~ISaveObject();
    // Brings the record's stored form up to date before it is written.
    virtual void Flush() = 0;
};

}  // namespace Quillmoor
