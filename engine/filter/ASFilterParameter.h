#pragma once

#include <string>

#include "ASFilterParameterType.h"
#include "ASObject.h"

#if defined(__GNUC__)
#define AS_PRINTF_FORMAT(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))
#else
#define AS_PRINTF_FORMAT(formatIndex, firstArg)
#endif

// One link of a filter chain: knows its libavfilter filter string.
// Create a subclass with new, free with release(); a graph that is given a
// step retains it.
class ASFilterParameter : public ASObject {
public:
    static constexpr int kNameSize = 128;

    ~ASFilterParameter() override;

    // Informational name of the step ("crop", "eq" ...). Borrowed.
    virtual const char* name() const;
    // The filter string for the current values. Borrowed: valid until the
    // next call to args() on this step.
    virtual const char* args() const = 0;
    virtual ASFilterParameterType type() const;

protected:
    ASFilterParameter(const char* name, ASFilterParameterType type);
    ASFilterParameter(const ASFilterParameter& other);
    ASFilterParameter& operator=(const ASFilterParameter& other);

    // printf-style formatting into the args buffer, never truncated (a
    // watermark path may be long). Returns the buffer.
    const char* formatArgs(const char* format, ...) const AS_PRINTF_FORMAT(2, 3);
    // The buffer as the last formatArgs left it.
    const char* currentArgs() const { return m_args.c_str(); }
    void setType(ASFilterParameterType type) { m_type = type; }

private:
    char m_name[kNameSize] = {};
    mutable std::string m_args;
    ASFilterParameterType m_type;
};
