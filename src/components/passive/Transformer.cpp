#include "components/passive/Transformer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <iostream>
#include <unordered_set>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "kernel/denseInverse.h"
#include "kernel/eCoil.h"
#include "properties/numberText.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"
#include "utils/utils.h"

namespace {

constexpr double kMinCoupling = 0.0001;
constexpr double kMaxCoupling = 0.9999;

// A side's description as the reading rule reads it: the turns of each
// winding, segment by segment.
struct Description
{
    std::vector<std::vector<double>> segments;
    int windings = 0;
};

bool is_digit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The turns of one piece, read from its start as a decimal number (sign,
// digits, point, exponent); what follows the number is ignored. Returns why
// the piece cannot be read, or nothing.
std::string read_turns(const std::string& piece, double& turns)
{
    std::size_t first = piece[0] == '+' || piece[0] == '-' ? 1 : 0;
    const bool number =
        first < piece.size()
        && (is_digit(piece[first]) || (piece[first] == '.' && first + 1 < piece.size() && is_digit(piece[first + 1])));
    if (!number)
        return "holds \"" + piece + "\", which does not begin with a number";
    char* end = nullptr;
    errno = 0;
    turns = strtod_c(piece.c_str(), &end);
    if (errno == ERANGE)
        return "holds \"" + piece + "\", which is out of range";
    return {};
}

// Reads a description: spaces removed, split on ":" and then on ",", empty
// pieces and pieces that are exactly "0" dropped. Returns why it cannot be
// read whole, or nothing (then `description` holds it).
std::string read_description(std::string text, Description& description)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    description = {};
    for (const std::string& segment : split_string(text, ':')) {
        std::vector<double>& windings = description.segments.emplace_back();
        for (const std::string& piece : split_string(segment, ',')) {
            if (piece == "0")
                continue;
            double turns = 0;
            const std::string fault = read_turns(piece, turns);
            if (!fault.empty())
                return fault;
            windings.push_back(turns);
            ++description.windings;
        }
    }
    return {};
}

// A description known to read whole (every stored one does).
Description read_description(const std::string& text)
{
    Description description;
    read_description(text, description);
    return description;
}

std::string shape_of(const Description& description)
{
    std::string shape;
    for (std::size_t s = 0; s < description.segments.size(); ++s) {
        if (s > 0)
            shape += ':';
        for (std::size_t k = 0; k < description.segments[s].size(); ++k)
            shape += k > 0 ? ",c" : "c";
    }
    return shape;
}

// The pin ids a side built from the description gets, in order.
std::vector<std::string> pin_ids(const std::string& prefix, const Description& description)
{
    std::vector<std::string> ids;
    if (description.windings == 0)
        return ids;
    for (std::size_t s = 0; s < description.segments.size(); ++s) {
        const std::string segment = prefix + std::to_string(s);
        ids.push_back(segment + "0Pin");
        for (std::size_t k = 1; k <= description.segments[s].size(); ++k)
            ids.push_back(segment + std::to_string(k) + "Pin");
    }
    return ids;
}

// Why a side cannot take the description, or nothing. Pin ids are plain
// concatenations, so with ten or more segments or windings two pins could
// get one id ("1" "10" and "11" "0" both end in "110Pin").
std::string check_description(const std::string& text, const std::string& prefix)
{
    Description description;
    std::string fault = read_description(text, description);
    if (!fault.empty())
        return fault;
    if (description.windings > Transformer::kMaxWindings)
        return "has more than " + std::to_string(Transformer::kMaxWindings) + " windings";
    if (description.segments.size() > static_cast<std::size_t>(Transformer::kMaxSegments))
        return "has more than " + std::to_string(Transformer::kMaxSegments) + " segments";
    std::unordered_set<std::string> seen;
    for (const std::string& id : pin_ids(prefix, description)) {
        if (!seen.insert(id).second)
            return "would give two pins the id \"" + id + "\"";
    }
    return {};
}

int polarity_of(double turns)
{
    return turns >= 0 ? 1 : -1;
}

}  // namespace

Transformer::Transformer(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
    m_primary.pinPrefix = id + "-P";
    m_secondary.pinPrefix = id + "-S";

    addPropGroup({"Main",
                  {new doubleProp<Transformer>("CoupCoeff", "Coupling Coefficient", "", this,
                                               &Transformer::getCoupCoeff, &Transformer::setCoupCoeff, 0, "double"),
                   new doubleProp<Transformer>("BaseInd", "Base Inductance", "H", this, &Transformer::getBaseInd,
                                               &Transformer::setBaseInd, 0, "double"),
                   new stringProp<Transformer>("Primary", "Primary", "", this, &Transformer::getPrimary,
                                               &Transformer::setPrimary, 2, "string"),
                   new stringProp<Transformer>("Secondary", "Secondary", "", this, &Transformer::getSecondary,
                                               &Transformer::setSecondary, 2, "string")},
                  0},
                 true);

    setPrimary("1");
    setSecondary("1");
}

// The windings go with the sides, before the element part leaves the
// Simulator's lists.
Transformer::~Transformer() = default;

bool Transformer::setCoupCoeff(double k)
{
    if (!accept_finite(CompBase::getId(), "CoupCoeff", k))
        return false;
    if (k == m_coupCoeff)
        return true;
    Simulator::stopCurrentRun();
    m_coupCoeff = std::clamp(k, kMinCoupling, kMaxCoupling);
    return true;
}

// A base inductance of 0 makes every winding's inductance 0 (no matrix to
// invert); a negative one makes the winding currents grow without bound.
bool Transformer::setBaseInd(double inductance)
{
    if (!accept_finite(CompBase::getId(), "BaseInd", inductance)
        || !accept_above(CompBase::getId(), "BaseInd", inductance, 0))
        return false;
    if (inductance == m_baseInd)
        return true;
    Simulator::stopCurrentRun();
    m_baseInd = inductance;
    return true;
}

bool Transformer::setPrimary(std::string description)
{
    return setSide(m_primary, std::move(description), "Primary");
}

bool Transformer::setSecondary(std::string description)
{
    return setSide(m_secondary, std::move(description), "Secondary");
}

// The description is checked whole before anything changes: a refused one
// leaves the side with its description, pins, wires and windings, and a
// run goes on.
bool Transformer::setSide(TransformerSide& side, std::string description, const char* property)
{
    if (description == side.description)
        return true;
    if (description.empty())
        description = " ";
    const std::string fault = check_description(description, side.pinPrefix);
    if (!fault.empty())
        return refuse_value(CompBase::getId(), property, description, fault);
    side.description = std::move(description);
    rebuild();
    return true;
}

void Transformer::rebuild()
{
    Simulator::stopCurrentRun();
    // Pointers into the windings that may go below; the next stamp makes
    // them afresh.
    m_windings.clear();
    m_admit.clear();

    const std::string oldPrimary = m_primary.shape;
    const std::string oldSecondary = m_secondary.shape;
    const int primarySize = readSide(m_primary);
    const int secondarySize = readSide(m_secondary);
    m_size = std::max(primarySize, secondarySize);

    m_pin.clear();
    if (m_primary.shape != oldPrimary)
        buildSide(m_primary);
    else
        updateSide(m_primary);
    if (m_secondary.shape != oldSecondary)
        buildSide(m_secondary);
    else
        updateSide(m_secondary);
}

int Transformer::readSide(TransformerSide& side)
{
    const Description description = read_description(side.description);
    side.shape = shape_of(description);
    side.windingCount = description.windings;
    if (description.segments.empty())
        return 0;
    return static_cast<int>(description.segments.size()) + 3 * description.windings - 1;
}

// The figure each winding keeps as its size; nothing in the simulation
// reads it.
int Transformer::windingLength(const TransformerSide& side) const
{
    if (side.windingCount == 0)
        return 0;
    const int segments = static_cast<int>(read_description(side.description).segments.size());
    return (m_size - segments + 1) / side.windingCount;
}

void Transformer::buildSide(TransformerSide& side)
{
    for (Pin* pin : side.pins)
        deletePin(pin);
    side.pins.clear();
    side.windings.clear();
    side.windingPins.clear();

    const Description description = read_description(side.description);
    if (description.windings == 0)
        return;
    const int length = windingLength(side);
    for (std::size_t s = 0; s < description.segments.size(); ++s) {
        const std::string prefix = side.pinPrefix + std::to_string(s);
        auto addPin = [&](const std::string& id) {
            Pin* pin = new Pin(id, 0, this);
            side.pins.push_back(pin);
            m_pin.push_back(pin);
        };
        addPin(prefix + "0Pin");
        const std::vector<double>& windings = description.segments[s];
        for (std::size_t k = 1; k <= windings.size(); ++k) {
            const std::string number = std::to_string(k);
            addPin(prefix + number + "Pin");
            const double turns = windings[k - 1];
            side.windings.push_back(std::make_unique<eCoil>(static_cast<int>(k - 1), polarity_of(turns), length,
                                                            m_baseInd, turns, prefix + number + "Coil"));
            side.windingPins.emplace_back(side.pins.size() - 2, side.pins.size() - 1);
        }
    }
}

// Same shape: the side keeps its pins (with their wires) and its winding
// objects; only the turns change.
void Transformer::updateSide(TransformerSide& side)
{
    m_pin.insert(m_pin.end(), side.pins.begin(), side.pins.end());
    if (side.windingCount == 0)
        return;
    const Description description = read_description(side.description);
    const int length = windingLength(side);
    std::size_t n = 0;
    for (const std::vector<double>& segment : description.segments) {
        for (double turns : segment) {
            if (n >= side.windings.size())
                return;
            eCoil& winding = *side.windings[n++];
            winding.setSize(length);
            winding.setTurns(turns);
            winding.setPolarity(polarity_of(turns));
            winding.setInductance(m_baseInd * turns * turns);
        }
    }
}

void Transformer::connectWindings(TransformerSide& side)
{
    for (std::size_t w = 0; w < side.windings.size(); ++w) {
        eCoil* winding = side.windings[w].get();
        const auto& [first, second] = side.windingPins[w];
        winding->setPinNode(0, side.pins[first]->getNode());
        winding->setPinNode(1, side.pins[second]->getNode());
        winding->setInductance(m_baseInd * winding->getTurns() * winding->getTurns());
        m_windings.push_back(winding);
    }
}

void Transformer::stamp()
{
    m_windings.clear();
    connectWindings(m_primary);
    connectWindings(m_secondary);

    Simulator* sim = Simulator::self();
    m_step = sim ? sim->getReactiveStep() : 0;
    const double dt = static_cast<double>(m_step) / 1e12;

    if (!m_windings.empty() && !solveAdmittances(dt)) {
        std::cerr << "Error: " << CompBase::getId()
                  << ": the inductance matrix of its windings is singular or not finite; the windings stay open in"
                     " this run"
                  << std::endl;
        for (eCoil* winding : m_windings) {
            winding->setPinNode(0, nullptr);
            winding->setPinNode(1, nullptr);
        }
        m_windings.clear();
    }
    if (m_windings.empty())
        m_admit.clear();

    const std::size_t n = m_windings.size();
    for (std::size_t i = 0; i < n; ++i) {
        m_windings[i]->setAdmit(m_admit[i][i]);
        m_windings[i]->connectPins();
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            if (j != i)
                m_windings[i]->stampCoupling(*m_windings[j], m_admit[i][j]);
        }
    }
    m_voltages.assign(n, 0.0);

    if (sim)
        sim->addEvent(m_step, this);
}

// L[i][i] = inductance of winding i, L[i][j] = k p(i) p(j) sqrt(L[i][i]
// L[j][j]). With every inductance above 0 and k below 1, L is positive
// definite, so it inverts without pivoting.
bool Transformer::solveAdmittances(double dt)
{
    const std::size_t n = m_windings.size();
    std::vector<double> inductances(n * n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const double li = m_windings[i]->getInductance();
            const double lj = m_windings[j]->getInductance();
            inductances[i * n + j] =
                i == j ? li
                       : m_coupCoeff * m_windings[i]->getPolarity() * m_windings[j]->getPolarity() * std::sqrt(li * lj);
        }
    }
    std::vector<double> inverse;
    if (!dense_inverse(std::move(inductances), n, inverse))
        return false;

    m_admit.assign(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            m_admit[i][j] = inverse[i * n + j] * dt;
            if (!std::isfinite(m_admit[i][j]))
                return false;
        }
    }
    return true;
}

void Transformer::runEvent()
{
    const std::size_t n = m_windings.size();
    for (std::size_t m = 0; m < n; ++m)
        m_voltages[m] = m_windings[m]->getVoltage();
    for (std::size_t i = 0; i < n; ++i) {
        const std::vector<double>& row = m_admit[i];
        double sum = 0;
        for (std::size_t m = 0; m < n; ++m)
            sum += m_voltages[m] * row[m];
        m_windings[i]->addCurrent(sum);
    }
    if (Simulator* sim = Simulator::self())
        sim->addEvent(m_step, this);
}

ITEM_CLASS(Transformer, "Transformer")
