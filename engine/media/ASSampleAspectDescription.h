#pragma once

#include "ASNumberList.h"

// A sample (pixel) aspect ratio option. It is persisted by the base class,
// so its section is "ASNumberList_<index>".
class ASSampleAspectDescription : public ASNumberList {
public:
    ASSampleAspectDescription();
    ASSampleAspectDescription(int64_t num, int64_t den, const char* description);
    ASSampleAspectDescription(const ASSampleAspectDescription& other);
    ASSampleAspectDescription& operator=(const ASSampleAspectDescription& other);
    ~ASSampleAspectDescription() override;

    int64_t num() const;
    int64_t den() const;
};
