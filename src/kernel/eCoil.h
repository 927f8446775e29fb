#pragma once

#include <string>

#include "kernel/eResistor.h"

class eNode;

// One winding of a set of magnetically coupled windings.
//
// Topology: outside node A - res0 (1 mOhm) - node0 - winding - node1 -
// res1 (1 mOhm) - outside node B. The inner nodes are made afresh at every
// start (initialize) and belong to the Simulator's node list.
//
// The owner of the windings (a transformer) forms the step admittance matrix
// G = L^-1 x step from the windings' inductances and its coupling; at the
// start of a run it writes G[n][n] into each winding's admittance
// (setAdmit), calls connectPins() and stamps the mutual terms with
// stampCoupling(); at every reactive step it calls addCurrent() with
// sum over k of G[n][k] x (voltage of winding k). Per winding this is the
// backward-Euler inductor companion i(t + h) = i(t) + G v, with mutual terms.
class eCoil : public eResistor
{
public:
    eCoil(int index, int polarity, int size, double baseInductance, double turns, const std::string& id);
    ~eCoil() override;

    // Makes the two inner nodes (at every start, and at every stop).
    void initialize() override;
    // Nothing: the owner stamps the winding through connectPins and
    // stampCoupling.
    void stamp() override {}

    // i = 0: the outside end of res0 goes on `node`; any other i: that of
    // res1.
    void setPinNode(int i, eNode* node);
    // Puts the winding and the inner ends of its resistors on the inner
    // nodes, clears the winding current and stamps the own admittance.
    void connectPins();
    // V(pin 0) - V(pin 1), the voltage across the winding itself.
    double getVoltage() const;
    // Integrates the winding current by `amperes` and stamps it as the
    // winding's current source.
    void addCurrent(double amperes);
    // Mutual admittance `g` toward the nodes of `other`'s pins, as
    // off-diagonal couplings of this winding's nodes.
    void stampCoupling(const eCoil& other, double g);

    int getIndex() const { return index; }
    int getPolarity() const { return polarity; }
    void setPolarity(int value) { polarity = value; }
    int getSize() const { return size; }
    void setSize(int value) { size = value; }
    double getTurns() const { return turns; }
    void setTurns(double value) { turns = value; }
    double getInductance() const { return inductance; }
    void setInductance(double value) { inductance = value; }
    double getWindingCurrent() const { return windingCurrent; }

protected:
    int index;          // position in its chain of windings (0 starts one)
    int polarity;       // +1 or -1, the sign of the turns figure
    int size;           // the owner's count of windings on this side
    double turns;       // signed
    double inductance;  // base inductance x turns^2, H
    double windingCurrent = 0;
    eResistor res0;
    eResistor res1;
    eNode* node0 = nullptr;
    eNode* node1 = nullptr;
};
