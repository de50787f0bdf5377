// Tools: the shared random source and surnames.
#include "core/Tools.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <random>
#include <string_view>
#include <vector>

#include "core/ToolsState.h"
#include "engine/Scene.h"

namespace DemoLogic {

namespace tools_detail {

SharedState& Shared() {
    return engine::Scene::Current().State<SharedState>();
}

}  // namespace tools_detail

namespace {

using tools_detail::Shared;

// An exact uniform draw in [0, range) (Lemire's method), the same on every
// standard library, so a seed means the same run everywhere.
uint32_t Below(std::mt19937& gen, uint32_t range) {
    // The high 32 bits of the 64-bit product are the result. With range 10, a draw of 0x80000000
    // gives 5 * 2^32, so the result is 5.
    uint64_t m = uint64_t{gen()} * range;
    auto low = static_cast<uint32_t>(m);
    if (low < range) {
        // The threshold is 2^32 mod range, 6 for range 10. Redrawing while low is under it leaves
        // every result the same number of draws. It is less than range, so the division can wait
        // for this branch.
        const uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            m = uint64_t{gen()} * range;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
}

// ---- Surnames -------------------------------------------------------------

std::vector<std::string> SplitList(std::string_view list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto comma = list.find(',', start);
        out.emplace_back(list.substr(start, comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return out;
}

// Repeats in a list are weights, since pick draws an index evenly: "s" fills 4 of the 21 places in
// a.
struct SurnameLists {
    std::vector<std::string> vowels = SplitList(
        "a,a,a,a,a,e,e,e,e,e,e,e,e,e,e,e,i,i,i,o,o,o,u,y,ee,ee,ea,ea,ey,eau,eigh,oa,oo,ou,ough,ay");
    std::vector<std::string> a = SplitList("s,s,s,s,t,t,t,t,t,n,n,r,l,d,sm,sl,sh,sh,th,th,th");
    std::vector<std::string> b = SplitList("sh,sh,st,st,b,c,f,g,h,k,l,m,p,p,ph,wh");
    std::vector<std::string> c =
        SplitList("x,ss,ss,ch,ch,ck,ck,dd,kn,rt,gh,mm,nd,nd,nn,pp,ps,tt,ff,rr,rk,mp,ll");
    std::vector<std::string> d = SplitList("j,j,j,v,v,w,w,w,z,qu,qu");
};

const SurnameLists& Lists() {
    static const SurnameLists lists;
    return lists;
}

// The name matches "(.+)(ay|e|ee|ea|oo)$": one of the endings after at least
// one more character ("ee" is covered by "e").
bool EndsLikeMc(std::string_view name) {
    for (std::string_view ending : {"ay", "e", "ea", "oo"}) {
        if (name.size() > ending.size() && name.ends_with(ending))
            return true;
    }
    return false;
}

std::string UpperFirst(std::string s) {
    if (!s.empty())
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

}  // namespace

// ---- Random ---------------------------------------------------------------

int32_t Tools::SysRandom(int32_t min, int32_t max) {
    // max is exclusive. An empty or reversed interval returns min without taking a draw, so the
    // sequence does not move.
    if (max <= min)
        return min;
    // Taken in 64 bits because the difference can exceed int32_t: the widest span is 4294967295,
    // which still fits uint32_t.
    const auto range = static_cast<uint32_t>(int64_t{max} - int64_t{min});
    return static_cast<int32_t>(int64_t{min} + Below(Shared().randomn, range));
}

void Tools::Seed(uint32_t seed) {
    auto& state = Shared();
    state.randomn.seed(seed);
    // The constant gives the two generators different seeds, so surnames do not replay the game's
    // own sequence.
    state.surnameSeeds.seed(seed ^ 0x9E3779B9u);
    state.surnameSeeded = true;
}

std::string Tools::GenerateSurname() {
    auto& state = Shared();
    // After Seed a name costs one draw from surnameSeeds, however many draws its letters take from
    // the generator made for it.
    if (state.surnameSeeded)
        return GenerateSurname(static_cast<uint32_t>(state.surnameSeeds()));
    std::random_device device;
    return GenerateSurname(device());
}

std::string Tools::GenerateSurname(uint32_t seed) {
    std::mt19937 gen(seed);
    return GenerateSurname(
        [&gen](int32_t n) { return static_cast<int32_t>(Below(gen, static_cast<uint32_t>(n))); });
}

std::string Tools::GenerateSurname(const std::function<int32_t(int32_t)>& next) {
    // An upper limit, as the loop can stop sooner: 2 six times in ten, 3 three times, 4 once.
    static constexpr std::array<int, 10> kSyllables{2, 2, 2, 2, 2, 2, 3, 3, 3, 4};
    const SurnameLists& lists = Lists();
    const auto R = [&](std::size_t size) {
        const auto n = static_cast<int32_t>(size);
        return static_cast<int>(std::clamp<int32_t>(next(n), 0, n - 1));
    };
    const auto pick = [&](const std::vector<std::string>& list) -> const std::string& {
        return list[static_cast<std::size_t>(R(list.size()))];
    };

    std::string name;
    const int syllables = kSyllables[static_cast<std::size_t>(R(kSyllables.size()))];
    for (int i = 0; i < syllables; ++i) {
        const int d = R(1000);
        const std::vector<std::string>* consonants = &lists.a;
        // Below 775 list a stands. From 775 to 874 a later syllable takes c, so clusters such as
        // "ck" never open a name. From 985 list d is used; the rest, 775 to 984 in a first
        // syllable, is b.
        if (d >= 775) {
            if (i > 0 && d < 875) {
                consonants = &lists.c;
            } else {
                consonants = d >= 985 ? &lists.d : &lists.b;
            }
        }
        name += pick(*consonants);
        name += pick(lists.vowels);

        const auto length = name.size();
        // While syllables remain, a name under 5 letters goes on. From 5 letters it stops with a
        // chance of 80%; past that, 5 or 6 letters go on, and only exactly 7 can survive the next
        // two tests.
        if (length < 5)
            continue;
        if (R(1000) < 800)
            break;
        if (length < 7)
            continue;
        if (R(1000) < 950)
            break;
        if (length != 7)
            break;
    }

    const auto length = static_cast<int>(name.size());
    // Length shifts the roll: 4 letters give 40 to 1039, while 8 give -200 to 799, too low for
    // "ski" and the branches after it. Below 400 nothing is added.
    const int e = length < 7 ? R(1000) + length * 10 : R(1000) - length * 25;
    if (e >= 400 && e < 775) {
        name += pick(lists.a);
    } else if (e >= 775 && e < 825) {
        name += pick(lists.b);
    } else if (e >= 825 && e < 840) {
        name += "ski";
    } else if (e >= 840 && e < 860) {
        name += "son";
    } else if (e >= 860) {
        if (EndsLikeMc(name) || name.size() < 5)
            return "Mc" + UpperFirst(name);
        name += "ez";
    }
    return UpperFirst(name);
}

}  // namespace DemoLogic
