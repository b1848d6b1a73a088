/*
 * Holds the delegate link and the last step problem for every settings kind. updateGraph forwards
 * rebuild requests to the owning context and does nothing without one.
 */
#include "ASVideoSettingsItem.h"

#include "ASVideoEditorContext.h"

ASVideoSettingsItem::ASVideoSettingsItem() = default;

ASVideoSettingsItem::ASVideoSettingsItem(const ASVideoSettingsItem& other)
    : ASObject(other), ASStorageObject(other), m_delegate(other.m_delegate)
{
}

ASVideoSettingsItem::~ASVideoSettingsItem() = default;

QString ASVideoSettingsItem::stepProblem() const
{
    return lockedValue(m_stepProblem);
}

bool ASVideoSettingsItem::updateGraph(bool video, ASFilterParameterType type)
{
    return m_delegate ? m_delegate->videoNeedUpdateGraph(video, type) : false;
}
