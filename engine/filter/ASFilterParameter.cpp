/*
 * Base class of every chain step. It stores a fixed-size name and the type the graph uses to look
 * steps up, and formatArgs renders a subclass's filter string into a mutable buffer that args()
 * returns. Copies duplicate the name, the type and the last rendered string.
 */
#include "ASFilterParameter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

ASFilterParameter::ASFilterParameter(const char* name, ASFilterParameterType type) : m_type(type)
{
    // snprintf cuts names longer than 127 characters and always adds the terminator. A null name
    // leaves the zeroed buffer empty.
    if (name)
        std::snprintf(m_name, sizeof(m_name), "%s", name);
}

ASFilterParameter::ASFilterParameter(const ASFilterParameter& other)
    : ASObject(other), m_args(other.m_args), m_type(other.m_type)
{
    std::memcpy(m_name, other.m_name, sizeof(m_name));
}

ASFilterParameter& ASFilterParameter::operator=(const ASFilterParameter& other)
{
    if (this != &other) {
        ASObject::operator=(other);
        std::memcpy(m_name, other.m_name, sizeof(m_name));
        m_args = other.m_args;
        m_type = other.m_type;
    }
    return *this;
}

ASFilterParameter::~ASFilterParameter() = default;

const char* ASFilterParameter::name() const
{
    return m_name;
}

ASFilterParameterType ASFilterParameter::type() const
{
    return m_type;
}

const char* ASFilterParameter::formatArgs(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    // The first vsnprintf only measures the length, and va_copy is needed because a va_list cannot
    // be read twice. Example: "crop=%d:%d:%d:%d" with 100, 50, 0, 0 measures 15. The string is
    // resized to 15, and the write of 16 bytes includes the terminator that std::string keeps.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A formatting error leaves an empty string rather than the previous one.
    if (length < 0) {
        m_args.clear();
    } else {
        m_args.resize(static_cast<size_t>(length));
        std::vsnprintf(m_args.data(), static_cast<size_t>(length) + 1, format, args);
    }
    va_end(args);
    return m_args.c_str();
}
