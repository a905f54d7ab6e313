#pragma once
// The view's list of effects for the effect browser: "None" first, then the effect library's
// catalogue in its order, each with its parameters and the last values tried.

#include "VexaEffect.h"

#include <QRectF>

#include <vector>

struct CEffectInfo {
    EffectEntry entry{};         // a copy of the catalogue entry
    ParamInfo parameters[3]{};   // defaultValue holds the last value tried
    int parameterCount = 0;
    QRectF cell;                 // the node's cell in the browser, set when drawn
};

class CEffectInfoList {
public:
    // Lists the catalogue through VexaEnumEffect.
    CEffectInfoList();
    virtual ~CEffectInfoList() = default;

    std::vector<CEffectInfo> &Nodes() { return m_nodes; }
    // The node of an effect id, or null.
    CEffectInfo *Find(int id);

private:
    std::vector<CEffectInfo> m_nodes;
};
