#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

// One of the Simulator's lists (elements, updatables): each member once, in
// the order it joined, which is the order a run initialises, stamps and
// updates them in. Joining, leaving and the question whether one is a
// member take constant time, so a circuit of many thousand elements is
// built and freed without a walk of the list per element.
//
// A member that leaves leaves a hole in the order. The holes are closed in
// one pass before the list is read whole (members()), and when they come to
// outnumber the members; never during a walk (forEach), whose place in the
// list stays where it is: a member that joins during a walk is reached by
// it, one that leaves before its turn is not.
//
// Threads: changed on the host thread while no step runs. The Simulator
// closes the holes before a step may run, so while one runs the list is
// only read.
template <class T>
class MemberList
{
public:
    // False, and nothing changes, when it is a member already.
    bool add(T* member)
    {
        if (!m_places.emplace(member, m_slots.size()).second)
            return false;
        m_slots.push_back(member);
        return true;
    }

    // False when it is no member.
    bool remove(const T* member)
    {
        auto found = m_places.find(member);
        if (found == m_places.end())
            return false;
        m_slots[found->second] = nullptr;
        m_places.erase(found);
        ++m_holes;
        if (m_holes > m_places.size())
            compact();
        return true;
    }

    bool contains(const T* member) const { return m_places.count(member) != 0; }
    std::size_t size() const { return m_places.size(); }

    // The members in order. Read inside a walk the holes made during it are
    // still there (null).
    const std::vector<T*>& members()
    {
        compact();
        return m_slots;
    }

    // Calls `visit` for every member in order, members that join meanwhile
    // included.
    template <class Visit>
    void forEach(Visit visit)
    {
        Walk walk(*this);
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (T* member = m_slots[i])
                visit(member);
        }
    }

    // Closes the holes, unless a walk goes on.
    void compact()
    {
        if (m_holes == 0 || m_walks != 0)
            return;
        std::size_t kept = 0;
        for (T* member : m_slots) {
            if (!member)
                continue;
            m_places[member] = kept;
            m_slots[kept++] = member;
        }
        m_slots.resize(kept);
        m_holes = 0;
    }

private:
    class Walk
    {
    public:
        explicit Walk(MemberList& list) : m_list(list) { ++m_list.m_walks; }
        ~Walk() { --m_list.m_walks; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

    private:
        MemberList& m_list;
    };

    std::vector<T*> m_slots;  // members in order, null where one left
    std::unordered_map<const T*, std::size_t> m_places;
    std::size_t m_holes = 0;
    int m_walks = 0;
};
