#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Component.h"
#include "kernel/eElement.h"

class ItemDescriptor;
class Pin;
class eCoil;

// One side of a transformer: its description, the pins and windings built
// from it, and the shape that tells whether a new description keeps them.
struct TransformerSide
{
    std::string description;
    // One "c" per winding of each segment, joined by ",", segments joined by
    // ":" ("c,c:c" for "1,1:2").
    std::string shape;
    std::string pinPrefix;   // "<id>-P" or "<id>-S"
    std::vector<Pin*> pins;  // owned by the component
    std::vector<std::unique_ptr<eCoil>> windings;
    // For each winding, the positions in `pins` of the two pins it lies
    // between.
    std::vector<std::pair<std::size_t, std::size_t>> windingPins;
    int windingCount = 0;
};

// Coupled windings on a primary and a secondary side, all coupled with one
// coefficient. Each side is described by a text: segments separated by ":"
// are separate coils with their own pins; windings separated by "," within
// a segment form a tapped chain; each winding is its number of turns (a
// negative number reverses it, a piece that is exactly "0" is dropped).
// Spaces do not matter.
//
// The component is also the element that drives its windings: at the start
// of a run it inverts the inductance matrix L of all windings and stamps
// A = L^-1 x step as the windings' own and mutual conductances; every step
// it adds A x v to the winding currents (backward Euler for v = L di/dt).
//
// Threads: every setter runs on the host thread and stops a running
// simulation before it changes anything, so turns, inductance and pins reach
// the step only through a new start and no field is shared with a running
// step. A description that cannot be read whole, or a base inductance that
// is not above 0, is refused (a line on standard error, the setter answers
// false) and nothing changes.
class Transformer : public Component, public eElement
{
public:
    // Limits of one side's description: more would mean a matrix whose
    // inversion at every start costs more than any transformer needs.
    static constexpr int kMaxWindings = 64;
    static constexpr int kMaxSegments = 64;

    Transformer(std::string type, std::string id);
    ~Transformer() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    double getCoupCoeff() const { return m_coupCoeff; }
    // Clamped to [0.0001, 0.9999]; a value that is not finite is refused.
    bool setCoupCoeff(double k);
    double getBaseInd() const { return m_baseInd; }
    // Values of 0 or below, and values that are not finite, are refused.
    bool setBaseInd(double inductance);
    std::string getPrimary() const { return m_primary.description; }
    bool setPrimary(std::string description);
    std::string getSecondary() const { return m_secondary.description; }
    bool setSecondary(std::string description);

    // Joins the windings to their pins' nodes, inverts the inductance matrix
    // and stamps the conductances; queues the first step event.
    void stamp() override;
    // Adds A x v to the winding currents; queues the next step.
    void runEvent() override;

    const TransformerSide& primary() const { return m_primary; }
    const TransformerSide& secondary() const { return m_secondary; }
    // The stamped conductance matrix of the present run (primary windings
    // first), empty while no winding is stamped.
    const std::vector<std::vector<double>>& admittances() const { return m_admit; }

private:
    bool setSide(TransformerSide& side, std::string description, const char* property);
    // Brings both sides' pins and windings in line with their descriptions.
    void rebuild();
    // Reads the side's shape and winding count; returns its size.
    int readSide(TransformerSide& side);
    void buildSide(TransformerSide& side);
    void updateSide(TransformerSide& side);
    int windingLength(const TransformerSide& side) const;
    void connectWindings(TransformerSide& side);
    // A = L^-1 x dt for the windings in m_windings; false when L is singular
    // or anything in it or in A is not finite.
    bool solveAdmittances(double dt);

    int m_size = 0;
    double m_baseInd = 1.0;     // H
    double m_coupCoeff = 0.99;  // within [0.0001, 0.9999]
    std::uint64_t m_step = 0;   // ps, fixed for a run
    TransformerSide m_primary;
    TransformerSide m_secondary;
    // Step-side data, rebuilt at every stamp.
    std::vector<eCoil*> m_windings;
    std::vector<std::vector<double>> m_admit;
    std::vector<double> m_voltages;  // per winding, read once per step
};
