#include "RuleStarts.h"

#include "LifeRule.h"
#include "Rule.h"
#include "RuleKernels.h"
#include "RuleLookup.h"
#include "Universe.h"

#include <QTest>
#include <bit>

using universe::rule::Path;
using starts::Cells;

Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(universe::rules::Lookup)
Q_DECLARE_METATYPE(starts::Cells)
Q_DECLARE_METATYPE(universe::LifeRule)
Q_DECLARE_METATYPE(reference::Rule)

namespace {

// The rules run, each as the engine is given it and as the reference spells
// it out: birth and survival counts, each with the letters it takes, all of
// them when none is written. Between them the rules take and leave every
// letter of every count, in birth and in survival (the first three
// isotropic rules take, leave and take again each letter by turns), and
// births with no live neighbour.
struct RuleCase {
    const char *name;
    const char *text;
    const char *birth, *survival;
};
const RuleCase Rules[] = {
    {"Life", "B3/S23", "3", "23"},
    {"HighLife", "b36/s23", "36", "23"},
    {"Seeds", "B2/S", "2", ""},
    {"Day & Night", "S34678/B3678", "3678", "34678"},
    {"B0, totalistic", "0125/01245", "01245", "0125"},
    {"Life without Death", "B3/S012345678", "3", "012345678"},
    {"even letters", "B01e2cki3eanqr4-eanqrw5eanqr6cki7e8/S1c2ean3ckiyj4eanqrw5ckiyj6ean7c",
     "01e2cki3eanqr4ckiyjtz5eanqr6cki7e8", "1c2ean3ckiyj4eanqrw5ckiyj6ean7c"},
    {"odd letters", "B1c2ean3ckiyj4eanqrw5ckiyj6ean7c/S01e2cki3eanqr4-eanqrw5eanqr6cki7e8",
     "1c2ean3ckiyj4eanqrw5ckiyj6ean7c", "01e2cki3eanqr4ckiyjtz5eanqr6cki7e8"},
    {"every third letter", "B1c2ca3cayr4cayrz5cayr6ca7c8/S1e2ei3eiq4eiqt5eiq6ei7e8", "1c2ca3cayr4cayrz5cayr6ca7c8",
     "1e2ei3eiq4eiqt5eiq6ei7e8"},
    {"Just Friends", "B2-a/S12", "2cekin", "12"},
    {"tlife", "B3/S2-i34q", "3", "2cekan34q"},
    {"letters taken and left", "B2ce3-ir/S1e2-k", "2ce3cekanyqj", "1e2ceain"},
};

using universe::rules::Lookup;

// One way a rule can take: a path and, on the AVX-512 path, whether the rule
// is computed by the bitwise kernels or looked up in its table.
struct Way {
    Path path;
    Lookup lookup;
    const char *name() const
    {
        if (path != Path::Avx512)
            return path == Path::Portable ? "portable" : "AVX2";
        return lookup == Lookup::Every ? "AVX-512 lookup" : "AVX-512 bitwise";
    }
    bool runs() const
    {
        return universe::rule::canRun(path) && (lookup == Lookup::None || universe::rules::canLookUp());
    }
};
const Way Ways[] = {
    {Path::Portable, Lookup::None}, {Path::Avx2, Lookup::None}, {Path::Avx512, Lookup::None}, {Path::Avx512, Lookup::Every}};

// Keeps the way chosen for a test and gives the widest back afterwards.
struct PathChoice {
    explicit PathChoice(Way way) { ok = universe::rule::use(way.path) && universe::rules::useLookup(way.lookup); }
    ~PathChoice()
    {
        universe::rule::use(universe::rule::widest());
        universe::rules::useLookup(universe::rules::defaultLookup());
    }
    bool ok;
};

}  // namespace

class TestRules : public QObject {
    Q_OBJECT

private slots:
    // Which ways the tests take on this processor, and which it lacks.
    void initTestCase()
    {
        QByteArrayList run, lacked;
        for (const Way &way : Ways)
            (way.runs() ? run : lacked) << way.name();
        qInfo("The rules are tested on the ways: %s; this processor lacks: %s.", run.join(", ").constData(),
              lacked.isEmpty() ? "none" : lacked.join(", ").constData());
        QCOMPARE(universe::rules::lookup(), universe::rules::defaultLookup());
    }

    // The reference's rules cover what the table says they cover: every
    // arrangement of the counts that have letters (1 to 7), in birth and in
    // survival, taken by one rule that tells that count's letters apart and
    // left by another; and every count with none taken and left.
    void rulesCoverEveryLetter()
    {
        bool taken[512] = {}, left[512] = {};
        for (const RuleCase &r : Rules) {
            const reference::Rule rule = reference::rule(r.birth, r.survival);
            for (unsigned i = 0; i < 512; ++i) {
                bool byLetter = false;  // the arrangements of i's count and state do not all agree
                for (unsigned j = 0; j < 512; ++j)
                    byLetter = byLetter || ((i >> 8) == (j >> 8) && std::popcount(i & 255) == std::popcount(j & 255) &&
                                            rule[i] != rule[j]);
                const int count = std::popcount(i & 255);
                if (byLetter || count == 0 || count == 8)
                    (rule[i] ? taken : left)[i] = true;
            }
        }
        for (int i = 0; i < 512; ++i)
            QVERIFY2(taken[i] && left[i], qPrintable(QStringLiteral("arrangement %1").arg(i)));
    }

    // NextGeneration in each rule on each path the processor runs, in both
    // modes, against the plain universe in the reference's rule: the same
    // cells, counters and picture after every generation, the changes
    // exactly the cells that changed, heard of when there are any; and the
    // step on a copy of the cells gives the same generation.
    void stepAgainstReference_data()
    {
        QTest::addColumn<Path>("path");
        QTest::addColumn<Lookup>("lookup");
        QTest::addColumn<universe::LifeRule>("rule");
        QTest::addColumn<reference::Rule>("plainRule");
        QTest::addColumn<universe::Mode>("mode");
        QTest::addColumn<Cells>("cells");
        for (const RuleCase &r : Rules) {
            universe::LifeRule::ParseError error;
            const std::optional<universe::LifeRule> rule = universe::LifeRule::parse(r.text, &error);
            QVERIFY2(rule, r.text);
            const reference::Rule plainRule = reference::rule(r.birth, r.survival);
            for (const Way &way : Ways) {
                if (!way.runs())
                    continue;
                for (universe::Mode mode : {universe::Mode::Cyclic, universe::Mode::Open}) {
                    const int open = mode == universe::Mode::Open;
                    const char *modeName = open ? "open" : "cyclic";
                    auto row = [&](const char *start, const Cells &cells) {
                        QTest::addRow("%s, %s, %s, %s", r.name, way.name(), modeName, start)
                            << way.path << way.lookup << *rule << plainRule << mode << cells;
                    };
                    row("soup", starts::soup(11 + open, 0.35));
                    row("sparse soup", starts::soup(21 + open, 0.08));
                    row("seams", starts::seams(31 + 10 * open));
                    row("corners", starts::corners());
                }
            }
        }
    }
    void stepAgainstReference()
    {
        QFETCH(Path, path);
        QFETCH(Lookup, lookup);
        QFETCH(universe::LifeRule, rule);
        QFETCH(reference::Rule, plainRule);
        QFETCH(universe::Mode, mode);
        QFETCH(Cells, cells);
        PathChoice choice({path, lookup});
        QVERIFY(choice.ok);

        starts::Pair p;
        p.start(mode, rule, plainRule, cells);
        for (int g = 1; g <= 100; ++g) {
            const Cells before = p.plainLive();
            const universe::Bits beforeBits = p.fast->state().cells;
            p.step();
            const bool noticed = p.fast->hasChanges();
            const universe::Changes changes = p.picture.take();
            const QString difference = p.difference();
            if (!difference.isEmpty())
                QFAIL(qPrintable(QStringLiteral("generation %1: %2").arg(g).arg(difference)));
            const Cells flipped = starts::flipped(before, p.plainLive());
            if (changedCells(changes) != flipped || changes.mode || changes.rule || noticed != !flipped.empty())
                QFAIL(qPrintable(QStringLiteral("generation %1: the changes differ").arg(g)));
            universe::Bits copy;
            universe::nextGeneration(beforeBits, mode, rule, copy);
            if (!(copy == p.fast->state().cells))
                QFAIL(qPrintable(QStringLiteral("generation %1: the step on a copy differs").arg(g)));
        }
    }
};

QTEST_APPLESS_MAIN(TestRules)
#include "test_rules.moc"
