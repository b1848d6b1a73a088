/*
 * Reads a benchmark's positional arguments once, then hands out folders and counts by position,
 * with a fallback where one was not given. folder() and count() check nothing themselves, so
 * understood() is asked first.
 */
#include "BenchArguments.h"

#include <algorithm>
#include <cstdio>
#include <utility>

BenchArguments::BenchArguments(int argc, char** argv, std::vector<Kind> expected)
    : m_expected(std::move(expected))
{
    // argv[0] is the program, so only the arguments after it are kept.
    for (int i = 1; i < argc; ++i)
        m_given << QString::fromLocal8Bit(argv[i]);
}

bool BenchArguments::understood() const
{
    if (m_given.size() > int(m_expected.size()))
        return false;
    // Only the positions actually given are checked. Any argument that starts with a dash fails,
    // so a count of "-3" is refused as well.
    for (int i = 0; i < m_given.size(); ++i) {
        // A folder really named so is still reachable as "./-name".
        if (m_given[i].startsWith('-'))
            return false;
        bool number = false;
        m_given[i].toInt(&number);
        if (m_expected[i] == Count && !number)
            return false;
    }
    return true;
}

int BenchArguments::usage(const char* program, const char* synopsis) const
{
    std::fprintf(stderr, "Usage: %s %s\n", program, synopsis);
    return 2;
}

QString BenchArguments::folder(int index) const
{
    return index < m_given.size() ? m_given[index] : QString();
}

int BenchArguments::count(int index, int fallback, int least) const
{
    // The fallback is raised too. count(1, 5, 1) gives 1 where "0" was given, and 5 where nothing
    // was.
    return std::max(least, index < m_given.size() ? m_given[index].toInt() : fallback);
}
