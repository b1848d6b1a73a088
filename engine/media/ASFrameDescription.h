#pragma once

#include <cstdint>
#include <vector>

#include "ASBitRateDescription.h"
#include "ASCodecID.h"
#include "ASObject.h"

class ASStorage;

// What one stream is or shall be: codec, pixel or sample format, time base
// and bit rate, plus the bit-rate options of an output preset. Video and
// audio descriptions derive from it; it is not used on its own.
//
// Option lists own their entries: adding copies the caller's entry (the
// caller keeps its own object); get...With(index) returns a borrowed entry,
// or null for an index outside the list.
class ASFrameDescription : public ASObject {
public:
    ~ASFrameDescription() override;

    ASCodecID codecID() const { return m_codecID; }
    void setCodecID(ASCodecID codecID) { m_codecID = codecID; }
    // An AVPixelFormat for video, an AVSampleFormat for audio.
    int format() const { return m_format; }
    void setFormat(int format) { m_format = format; }
    int timeBaseNum() const { return m_timeBaseNum; }
    void setTimeBaseNum(int num) { m_timeBaseNum = num; }
    int timeBaseDen() const { return m_timeBaseDen; }
    void setTimeBaseDen(int den) { m_timeBaseDen = den; }

    // Bits per second: the stored rate, or when that is 0 the selected
    // bit-rate option (0 for "Auto", no options or an index off the list).
    int bitRate() const;
    void setBitRate(int bitRate) { m_bitRate = bitRate; }
    int bitRateSelectIdx() const { return m_bitRateSelectIdx; }
    void setBitRateSelectIdx(int index) { m_bitRateSelectIdx = index; }

    // Copies `entry` unless an option of the same size() is already listed.
    void addBitrateList(const ASBitRateDescription* entry);
    // Past the end: nothing. Select indices are left as they are.
    void removeBitrateListWith(int index);
    // Exchanges two options; nothing when either index is off the list.
    void moveBitrate(int a, int b);
    ASBitRateDescription* getBitrateListWith(int index) const;
    int getBitrateListMaxNum() const;

protected:
    // An owned list of option entries (one reference per element).
    template <class T>
    class OptionList {
    public:
        OptionList() = default;
        OptionList(const OptionList& other) { copyFrom(other); }
        OptionList& operator=(const OptionList& other)
        {
            if (this != &other) {
                clear();
                copyFrom(other);
            }
            return *this;
        }
        ~OptionList() { clear(); }

        // Appends a copy of `entry` (its text as description() shows it)
        // unless `isDuplicate(listed, entry)` holds for a listed option.
        template <class Same>
        void add(const T* entry, Same isDuplicate)
        {
            if (!entry)
                return;
            for (const T* listed : m_items) {
                if (isDuplicate(*listed, *entry))
                    return;
            }
            T* copy = new T(*entry);
            copy->setDescription(entry->description());
            m_items.push_back(copy);
        }
        void remove(int index)
        {
            if (!inRange(index))
                return;
            m_items[index]->release();
            m_items.erase(m_items.begin() + index);
        }
        void swap(int a, int b)
        {
            if (inRange(a) && inRange(b))
                std::swap(m_items[a], m_items[b]);
        }
        // Takes the entry at `from` out and puts it just before the entry
        // that was at `to` (`to` == count appends).
        void moveBefore(int from, int to)
        {
            if (!inRange(from) || to < 0 || to > count() || from == to)
                return;
            T* item = m_items[from];
            m_items.erase(m_items.begin() + from);
            const int insertAt = to > from ? to - 1 : to;
            m_items.insert(m_items.begin() + insertAt, item);
        }
        // Appends stored entries 0, 1, 2, ... until one is missing.
        void readAll(ASStorage* storage)
        {
            for (int j = 0;; ++j) {
                T* entry = new T();
                if (!entry->readFromStorage(storage, j)) {
                    entry->release();
                    return;
                }
                m_items.push_back(entry);
            }
        }
        // Writes the entries numbered from 0.
        void writeAll(ASStorage* storage) const
        {
            for (int j = 0; j < count(); ++j)
                m_items[j]->writeToStorage(storage, j);
        }
        T* at(int index) const { return inRange(index) ? m_items[index] : nullptr; }
        int count() const { return static_cast<int>(m_items.size()); }
        bool inRange(int index) const { return index >= 0 && index < count(); }

    private:
        void copyFrom(const OptionList& other)
        {
            m_items.reserve(other.m_items.size());
            for (const T* item : other.m_items)
                m_items.push_back(new T(*item));
        }
        void clear()
        {
            for (T* item : m_items)
                item->release();
            m_items.clear();
        }

        std::vector<T*> m_items;
    };

    ASFrameDescription();
    // Deep copy: every option becomes a new entry.
    ASFrameDescription(const ASFrameDescription& other);
    ASFrameDescription& operator=(const ASFrameDescription& other);

    // For persistence in the subclasses' sections.
    OptionList<ASBitRateDescription>& bitRateOptions() { return m_bitRates; }
    const OptionList<ASBitRateDescription>& bitRateOptions() const { return m_bitRates; }

private:
    OptionList<ASBitRateDescription> m_bitRates;
    ASCodecID m_codecID = ASCodecID(0);
    int m_format = 0;
    int m_timeBaseNum = 0;
    int m_timeBaseDen = 0;
    int m_bitRate = 0;
    int m_bitRateSelectIdx = 0;
};
