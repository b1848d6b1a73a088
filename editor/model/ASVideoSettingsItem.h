#pragma once

#include <QString>

#include <mutex>
#include <vector>

#include "ASFilterParameterType.h"
#include "ASObject.h"
#include "ASStorageObject.h"

class ASFilterParameter;
class ASVideoEditorContext;

// Base of the six settings kinds of an editing context (crop, rotate/flip,
// watermark, effects, subtitle, volume). Each kind turns its values into
// filter steps. Create a kind with new, free with release().
//
// Setters run on the GUI thread and then ask the delegate to rebuild the
// graph that uses the changed step; the rebuild (filterArr) may run on
// another thread while a setter changes values, so values are read and
// written under the item's own value lock. Setters never hold that lock
// while they call the delegate.
class ASVideoSettingsItem : public ASObject, public ASStorageObject {
public:
    ~ASVideoSettingsItem() override;

    // The steps this item needs now, in order. The item keeps its step
    // objects and only updates their values: the steps are borrowed (a graph
    // that is given one retains it). Called by the context under its video
    // or audio lock.
    virtual std::vector<ASFilterParameter*> filterArr() = 0;
    // Why the last filterArr() left out a step that the values ask for (a
    // file the item names is missing, no regular file, or not usable), in
    // words for the user that name the edit; empty when it gave them all.
    QString stepProblem() const;
    // The edit in a message: "the crop", "the subtitle /x/cues.srt" ...
    virtual QString editName() const = 0;

    // Borrowed; the context that owns the item, or null.
    void setDelegate(ASVideoEditorContext* delegate) { m_delegate = delegate; }
    ASVideoEditorContext* delegate() const { return m_delegate; }

protected:
    ASVideoSettingsItem();
    ASVideoSettingsItem(const ASVideoSettingsItem& other);

    using ValueLock = std::lock_guard<std::recursive_mutex>;
    mutable std::recursive_mutex m_values;

    // Under the value lock, from filterArr().
    void setStepProblem(const QString& problem) { m_stepProblem = problem; }

    // Asks the delegate to rebuild for `type`; false without a delegate.
    bool updateGraph(bool video, ASFilterParameterType type);

    // Stores `value` under the value lock, then asks for the rebuild of
    // `type` with the lock released.
    template <class T, class V>
    void assignAndUpdate(T& member, const V& value, bool video, ASFilterParameterType type)
    {
        {
            ValueLock lock(m_values);
            member = value;
        }
        updateGraph(video, type);
    }

    // Releases a step the item made and forgets it.
    template <class T>
    static void releaseStep(T*& step)
    {
        if (step)
            step->release();
        step = nullptr;
    }

    // A copy of `member` taken under the value lock.
    template <class T>
    T lockedValue(const T& member) const
    {
        ValueLock lock(m_values);
        return member;
    }

private:
    ASVideoEditorContext* m_delegate = nullptr;
    QString m_stepProblem;
};
