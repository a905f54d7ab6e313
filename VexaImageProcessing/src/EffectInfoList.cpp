/*
 * Builds the effect browser's list: a "None" node with id -1 first, then one node per catalogue
 * entry in the order VexaEnumEffect reports them. Each entry's own enumerator fills that node's
 * parameters.
 */
#include "EffectInfoList.h"

#include <algorithm>

namespace {

uint8_t CollectParameter(const ParamInfo *param, void *user)
{
    auto *node = static_cast<CEffectInfo *>(user);
    // Null parameters are skipped, and parameters beyond the node's fixed array of three are
    // dropped.
    if (param && node->parameterCount < int(std::size(node->parameters)))
        node->parameters[node->parameterCount++] = *param;
    return 1;
}

uint8_t CollectEntry(const EffectEntry *entry, void *user)
{
    auto *nodes = static_cast<std::vector<CEffectInfo> *>(user);
    if (!entry)
        return 1;
    CEffectInfo node;
    node.entry = *entry;
    if (entry->enumerator)
        entry->enumerator(entry->id, &CollectParameter, &node);
    nodes->push_back(node);
    return 1;
}

} // namespace

CEffectInfoList::CEffectInfoList()
{
    CEffectInfo none;
    none.entry.id = -1;
    const char16_t name[] = u"None";
    std::copy(std::begin(name), std::end(name), none.entry.name);
    m_nodes.push_back(none);
    VexaEnumEffect(&CollectEntry, &m_nodes);
}

CEffectInfo *CEffectInfoList::Find(int id)
{
    const auto it = std::find_if(m_nodes.begin(), m_nodes.end(),
                                 [id](const CEffectInfo &node) { return node.entry.id == id; });
    // The pointer points into m_nodes and stays valid only while the vector is not resized.
    return it == m_nodes.end() ? nullptr : &*it;
}
