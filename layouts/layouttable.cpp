// One row per keypad model: the numbers its layout routine draws with.
// Knob places are the drawn factors of H, the row's knob shift included.
#include "layouts/layoutmath.h"

#include <array>

namespace {

using L = Kb_Layout;
using P = Kb_Part;

// Layout_Spec finds a row by its layout field, so row order matters only for the last row. That
// row is the fallback.
struct Row
{
    Kb_Layout layout;
    Kb_Layout_Spec spec;
};

// The irregular knobs.
const Kb_Knob_Extra Turns_Key_Style{-1, true, false};
// Used by the third knob of K0add3 and K4add3: that press label gets a rounded style of its own.
// Turns_Key_Style is used by the first triple of Knobs_12add4.
const Kb_Knob_Extra Press_Label_Round{-1, false, true};
// Only the turn-right picture moves; the button keeps its place. K21add1 passes 0.074 against a
// button at 0.079, and K15add3 passes 0.321 against 0.326.
Kb_Knob_Extra R_Label_At(double y) { return {y, false, false}; }

// The three knobs right of a key block (two side by side above a larger
// one), on three triples of slots from `first`.
Kb_Steps Right_Knobs(int first)
{
    // The three triples take nine consecutive slots. With first 16 they are 16..24. K16add3 passes
    // 17, giving 17..25, because its sixteenth key holds slot 16. The first two knobs, sizes 1 and
    // 2, share the x places at y 0.079 and 0.2. The size-3 knob sits lower at y about 0.31 and
    // spans wider.
    const int n = first;
    return Kb_Join({Kb_Triple(n, n + 1, n + 2, 1, {0.58, 0.079}, {0.64, 0.08}, {0.741, 0.079}),
                    Kb_Triple(n + 3, n + 4, n + 5, 2, {0.58, 0.2}, {0.64, 0.2}, {0.741, 0.2}),
                    Kb_Triple(n + 6, n + 7, n + 8, 3, {0.54, 0.31}, {0.62, 0.32}, {0.755, 0.31})});
}

// The five-action knob, in either slot arrangement.
Kb_Steps Five_Action(const int slots[5])
{
    // Both slot arrangements share these places. The second turn pair sits at y 0.295, under the
    // first turn pair at 0.16 with the same x.
    return Kb_Five_Action(slots, {0.405, 0.16}, {0.465, 0.2}, {0.575, 0.16}, {0.405, 0.295}, {0.575, 0.295});
}

// K0add1_2 uses the newer slots and K0add1 the older ones. The older list skips slot 20 and takes
// 21 as its fifth slot.
const int Five_Newer[5] = {2, 3, 4, 5, 6};
const int Five_Older[5] = {16, 17, 18, 19, 21};

// The two knobs of the 6+2 keypads.
Kb_Steps Knobs_6add2()
{
    // Slots 16..18 form knob 1 and slots 19..21 form knob 2. Both rows using this, K6add2 and
    // K6add2_Vesk_KD, size them at 1.2 times the key size.
    return Kb_Join({Kb_Triple(16, 17, 18, 1, {0.36, 0.059}, {0.39, 0.11}, {0.465, 0.0595}),
                    Kb_Triple(19, 20, 21, 2, {0.55, 0.063}, {0.585, 0.11}, {0.665, 0.063})});
}

// The 21-key block: six columns (-1 to 4) and five rows, K9 half a row down.
Kb_Steps Keys_21()
{
    // Keys 1..8 fill columns 0..3 of rows 0 and 1. K9 is then placed in column 4, half a key below
    // row 1. Rows 2 and 3 start one column left of the grid, at -1. Row 2 holds K10 to K14, so n =
    // 13 gives column 2. Row 3 reaches column 4. K21 sits alone in row 4, column 3.
    Kb_Steps steps = Kb_Grid(1, 8, 4);
    steps.push_back(Kb_Key(9, 4, 1, Kb_Key_Shape::Cell, Kb_Key_Place::Between_Rows));
    steps.push_back(Kb_Key(10, -1, 2));
    for (int n = 11; n <= 14; ++n)
        steps.push_back(Kb_Key(n, n - 11, 2));
    steps.push_back(Kb_Key(15, -1, 3));
    for (int n = 16; n <= 20; ++n)
        steps.push_back(Kb_Key(n, n - 16, 3));
    steps.push_back(Kb_Key(21, 3, 4));
    return steps;
}

// The 11-key block: a double-width K7 and three short keys in the last row.
Kb_Steps Keys_11()
{
    // Keys 1..6 form two rows of three. K7 is Wide and spans columns 0 and 1 of row 2, so K8 takes
    // column 2. The last row holds K9 to K11, three Short keys, one per column.
    return Kb_Join({Kb_Grid(1, 6, 3),
                    {Kb_Key(7, 0, 2, Kb_Key_Shape::Wide), Kb_Key(8, 2, 2), Kb_Key(9, 0, 3, Kb_Key_Shape::Short),
                     Kb_Key(10, 1, 3, Kb_Key_Shape::Short), Kb_Key(11, 2, 3, Kb_Key_Shape::Short)}});
}

// x moves every knob place sideways by the same amount; y is untouched. The first triple, on slots
// 13..15, is size 3 and takes the key style. With x = -0.02 its turn-left place is 0.54.
Kb_Steps Knobs_12add4(double x)
{
    // x: 0 for the standard keypad, -0.02 for the customer edition's.
    return Kb_Join({Kb_Triple(13, 14, 15, 3, {0.56 + x, 0.35}, {0.65 + x, 0.32}, {0.79 + x, 0.35}, Turns_Key_Style),
                    Kb_Triple(16, 17, 18, 1, {0.49 + x, 0.079}, {0.55 + x, 0.08}, {0.65 + x, 0.079}),
                    Kb_Triple(19, 20, 21, 2, {0.72 + x, 0.079}, {0.78 + x, 0.079}, {0.881 + x, 0.079}),
                    Kb_Triple(22, 23, 24, 3, {0.56 + x, 0.20}, {0.65 + x, 0.17}, {0.792 + x, 0.20})});
}

// Each row is filled in Kb_Layout_Spec field order: p, f, l, c, body, edit, x0, y0, dx, dy, steps,
// then optionally qr_code and qr. A knob factor of 0 means that knob size is not written; rows
// without knobs also have a knob shift of 0. Knob places include the shift. In K3add1, for
// example, the turn-left x is 0.585 with dx 0.1f. Knob_Place_Factor recovers the base 0.485 and
// forms 0.485 + double(0.1f). K6add2_Vesk_KD is the only row with a QR picture; its x of 1.08 also
// includes its shift of 0.27. There are 30 rows, one for each Kb_Layout enumerator. K15add3 is
// last, so Layout_Spec falls back to it.
std::array<Row, 30> Build_Table()
{
    // clang-format off
    // layout, {p, {f1, f2, f3}, l, c, body, lineEdit, grid origin, knob shift, slots}
    std::array<Row, 30> rows = {{
        {L::K0add1_2, {0.1, {1.25, 1.25, 0}, 0.025, 0.04, {0.385, 0.13, 0.28, 0.28}, {0.75, 0.16, 0.2, 0.22},
                       0, 0, 0.1f, 0.15f, Five_Action(Five_Newer)}},
        {L::K0add1, {0.1, {1.25, 1.25, 0}, 0.025, 0.04, {0.385, 0.13, 0.28, 0.28}, {0.75, 0.16, 0.2, 0.22},
                     0, 0, 0.1f, 0.15f, Five_Action(Five_Older)}},
        {L::K0add2, {0.1, {1.25, 1.25, 0}, 0.025, 0.04, {0.185, 0.13, 0.57, 0.28}, {0.85, 0.16, 0.2, 0.22},
                     0, 0, 0.01f, 0.165f,
                     Kb_Join({Kb_Triple(16, 17, 18, 1, {0.215, 0.175}, {0.275, 0.215}, {0.385, 0.175}),
                              Kb_Triple(19, 20, 21, 2, {0.475, 0.175}, {0.535, 0.215}, {0.645, 0.175})})}},
        {L::K0add3, {0.1, {1.25, 1.25, 1.25}, 0.025, 0.04, {0.125, 0.13, 0.83, 0.25}, {1.0, 0.15, 0.2, 0.22},
                     0, 0, -0.05f, 0.165f,
                     Kb_Join({Kb_Triple(16, 17, 18, 1, {0.155, 0.175}, {0.215, 0.215}, {0.325, 0.175}),
                              Kb_Triple(19, 20, 21, 2, {0.415, 0.175}, {0.475, 0.215}, {0.585, 0.175}),
                              Kb_Triple(22, 23, 24, 3, {0.675, 0.175}, {0.735, 0.215}, {0.845, 0.175},
                                        Press_Label_Round)})}},
        {L::K1add0, {0.1, {0, 0, 0}, 0.025, 0.04, {0.33, 0.16, 0.28, 0.22}, {0.9, 0.16, 0.2, 0.22},
                     0.42f, 0.225f, 0, 0, Kb_Grid(1, 1, 1)}},
        {L::K2add0, {0.1, {0, 0, 0}, 0.025, 0.04, {0.33, 0.16, 0.38, 0.22}, {0.9, 0.16, 0.2, 0.22},
                     0.4f, 0.225f, 0, 0, Kb_Grid(1, 2, 2)}},
        {L::K3add0, {0.1, {0, 0, 0}, 0.025, 0.05, {0.15, 0.16, 0.6, 0.22}, {0.9, 0.16, 0.2, 0.22},
                     0.25f, 0.225f, 0, 0, Kb_Grid(1, 3, 3)}},
        {L::K3add1, {0.1, {1.25, 0, 0}, 0.025, 0.04, {0.15, 0.16, 0.7, 0.22}, {0.9, 0.16, 0.2, 0.22},
                     0.2f, 0.225f, 0.1f, 0.165f,
                     Kb_Join({Kb_Grid(1, 3, 3),
                              Kb_Triple(16, 17, 18, 1, {0.585, 0.175}, {0.64, 0.215}, {0.745, 0.175})})}},

        {L::K4Key, {0.12, {0, 0, 0}, 0.035, 0.035, {0.15, 0.16, 0.70, 0.22}, {0.90, 0.16, 0.20, 0.22},
                    0.206f, 0.2105f, 0, 0, Kb_Grid(1, 4, 4)}},
        {L::K4add2, {0.08, {1.25, 0, 0}, 0.025, 0.025, {0.34, 0.08, 0.40, 0.36}, {0.80, 0.11, 0.20, 0.30},
                     0.29f, 0.23f, -0.05f, 0.06f,
                     Kb_Join({{Kb_Key(1, 2, 0), Kb_Key(2, 1, 1), Kb_Key(3, 2, 1), Kb_Key(4, 3, 1)},
                              Kb_Triple(16, 17, 18, 1, {0.435, 0.09}, {0.49, 0.11}, {0.586, 0.09})})}},
        {L::K4add1, {0.08, {1.25, 0, 0}, 0.025, 0.025, {0.15, 0.16, 0.70, 0.22}, {0.90, 0.16, 0.20, 0.22},
                     0.18f, 0.23f, 0.12f, 0.17f,
                     Kb_Join({Kb_Grid(1, 4, 4),
                              Kb_Triple(16, 17, 18, 1, {0.605, 0.20}, {0.66, 0.22}, {0.756, 0.20})})}},
        // Knobs of key size: the factor 1 gives the key size itself.
        {L::K4add3, {0.11, {1, 1, 1}, 0.025, 0.04, {0.15, 0.10, 0.70, 0.35}, {0.90, 0.12, 0.20, 0.30},
                     0.22f, 0.31f, 0.05f, 0.1f,
                     Kb_Join({Kb_Grid(1, 4, 4),
                              Kb_Triple(16, 17, 18, 1, {0.18, 0.115}, {0.215, 0.165}, {0.295, 0.115}),
                              Kb_Triple(19, 20, 21, 2, {0.415, 0.115}, {0.45, 0.165}, {0.53, 0.115}),
                              Kb_Triple(22, 23, 24, 3, {0.635, 0.115}, {0.67, 0.165}, {0.75, 0.115},
                                        Press_Label_Round)})}},
        {L::K5Key_Mute, {0.10, {0, 0, 0}, 0.05, 0.05, {0.13, 0.13, 0.82, 0.29}, {1.0, 0.10, 0.15, 0.35},
                         0.19f, 0.22f, 0, 0, Kb_Grid(1, 5, 5)}},
        {L::K6Key, {0.13, {0, 0, 0}, 0.04, 0.04, {0.245, 0.085, 0.60, 0.38}, {0.90, 0.10, 0.20, 0.35},
                    0.31f, 0.126f, 0, 0, Kb_Grid(1, 6, 3)}},
        {L::K6add1, {0.10, {1.25, 0, 0}, 0.03, 0.03, {0.22, 0.10, 0.70, 0.35}, {1.0, 0.10, 0.15, 0.35},
                     0.29f, 0.16f, 0.18f, 0.08f,
                     Kb_Join({Kb_Grid(1, 6, 3),
                              Kb_Triple(16, 17, 18, 1, {0.68, 0.141}, {0.72, 0.21}, {0.81, 0.141})})}},
        {L::K6add2_Vesk_KD, {0.09, {1.2, 1.2, 0}, 0.025, 0.025, {0.315, 0.05, 0.45, 0.43}, {0.82, 0.10, 0.20, 0.35},
                             0.38f, 0.245f, 0.27f, 0, Kb_Join({Kb_Grid(1, 6, 3), Knobs_6add2()}),
                             true, {1.08, 0.24, 0.20, 0.20}}},
        {L::K6add2, {0.09, {1.2, 1.2, 0}, 0.025, 0.025, {0.315, 0.05, 0.45, 0.43}, {0.82, 0.10, 0.20, 0.35},
                     0.38f, 0.245f, 0.27f, 0, Kb_Join({Kb_Grid(1, 6, 3), Knobs_6add2()})}},

        {L::K9add0, {0.08, {0, 0, 0}, 0.015, 0.015, {0.43, 0.10, 0.39, 0.35}, {0.90, 0.10, 0.15, 0.35},
                     0.49f, 0.14f, 0, 0, Kb_Grid(1, 9, 3)}},
        {L::K9add2, {0.08, {1.25, 1.25, 0}, 0.015, 0.015, {0.22, 0.09, 0.62, 0.35}, {0.90, 0.10, 0.15, 0.33},
                     0.26f, 0.13f, 0.1f, 0.09f,
                     Kb_Join({Kb_Grid(1, 9, 3),
                              Kb_Triple(16, 17, 18, 1, {0.58, 0.139}, {0.64, 0.14}, {0.741, 0.139}),
                              Kb_Triple(19, 20, 21, 2, {0.58, 0.28}, {0.64, 0.28}, {0.741, 0.28})})}},
        {L::K9add3, {0.08, {1.25, 1.25, 1.7}, 0.015, 0.015, {0.20, 0.06, 0.65, 0.41}, {0.90, 0.10, 0.15, 0.35},
                     0.24f, 0.09f, 0.1f, 0.03f, Kb_Join({Kb_Grid(1, 9, 3), Right_Knobs(16)})}},

        {L::K11add3, {0.08, {1.25, 1.25, 1.7}, 0.01, 0.01, {0.20, 0.06, 0.67, 0.41}, {0.90, 0.10, 0.15, 0.35},
                      0.25f, 0.09f, 0.1f, 0.03f, Kb_Join({Keys_11(), Right_Knobs(16)})}},
        {L::K12add3, {0.08, {1.25, 1.25, 1.7}, 0.01, 0.01, {0.15, 0.06, 0.70, 0.41}, {0.90, 0.10, 0.15, 0.35},
                      0.19f, 0.09f, 0.1f, 0.03f, Kb_Join({Kb_Grid(1, 12, 4), Right_Knobs(16)})}},
        {L::K12add2, {0.08, {1.25, 1.25, 0}, 0.01, 0.01, {0.15, 0.10, 0.70, 0.34}, {0.90, 0.10, 0.15, 0.34},
                      0.20f, 0.14f, 0.1f, 0.09f,
                      Kb_Join({Kb_Grid(1, 12, 4),
                               Kb_Triple(16, 17, 18, 1, {0.58, 0.139}, {0.64, 0.14}, {0.741, 0.139}),
                               Kb_Triple(19, 20, 21, 2, {0.58, 0.29}, {0.64, 0.295}, {0.741, 0.29})})}},

        {L::K12add4_Vesk, {0.08, {1.25, 1.25, 1.6}, 0.01, 0.01, {0.15, 0.06, 0.80, 0.41}, {1.0, 0.10, 0.15, 0.35},
                           0.19f, 0.09f, 0.1f, 0.03f, Kb_Join({Kb_Grid(1, 12, 3), Knobs_12add4(-0.02)})}},
        {L::K12add4, {0.08, {1.25, 1.25, 1.6}, 0.01, 0.01, {0.10, 0.06, 0.86, 0.41}, {1.0, 0.10, 0.15, 0.35},
                      0.13f, 0.09f, 0.12f, 0.03f, Kb_Join({Kb_Grid(1, 12, 4), Knobs_12add4(0)})}},
        {L::K12add0, {0.08, {0, 0, 0}, 0.01, 0.01, {0.27, 0.10, 0.41, 0.34}, {0.80, 0.10, 0.25, 0.34},
                      0.30f, 0.14f, 0, 0, Kb_Grid(1, 12, 4)}},

        {L::K16add0, {0.08, {0, 0, 0}, 0.01, 0.01, {0.32, 0.06, 0.41, 0.41}, {0.8, 0.1, 0.25, 0.35},
                      0.35f, 0.09f, 0, 0, Kb_Grid(1, 16, 4)}},
        {L::K16add3, {0.08, {1.25, 1.25, 1.7}, 0.01, 0.01, {0.15, 0.06, 0.7, 0.41}, {0.9, 0.1, 0.15, 0.35},
                      0.19f, 0.09f, 0.1f, 0.03f, Kb_Join({Kb_Grid(1, 16, 4), Right_Knobs(17)})}},
        // One large knob at the upper left, its slots running backwards; the
        // turn-right picture sits a little above its button.
        {L::K21add1, {0.07, {0, 0, 1.5}, 0.008, 0.008, {0.15, 0.05, 0.7, 0.43}, {0.88, 0.1, 0.22, 0.35},
                      0.42f, 0.075f, 0.02f, 0.05f,
                      Kb_Join({Keys_21(),
                               Kb_Triple(24, 23, 22, 3, {0.173, 0.076}, {0.235, 0.1}, {0.339, 0.079}, R_Label_At(0.074))})}},

        // 15 keys, two small knobs beside the upper rows and a large one
        // below them; the turn-right picture of the large knob sits a little
        // above its button. Also every model no other row draws.
        {L::K15add3, {0.08, {1.25, 1.25, 1.7}, 0.01, 0.01, {0.13, 0.10, 0.82, 0.35}, {1.0, 0.10, 0.15, 0.35},
                      0.169f, 0.15f, 0.1f, 0.03f,
                      Kb_Join({Kb_Grid(1, 15, 5),
                               Kb_Triple(16, 17, 18, 1, {0.625, 0.111}, {0.64, 0.16}, {0.695, 0.111}),
                               Kb_Triple(19, 20, 21, 2, {0.785, 0.111}, {0.80, 0.16}, {0.855, 0.111}),
                               Kb_Triple(22, 23, 24, 3, {0.622, 0.326}, {0.705, 0.27}, {0.843, 0.326},
                                         R_Label_At(0.321))})}},
    }};
    // clang-format on
    return rows;
}

} // namespace

// A linear search over the 30 rows. The reference it returns points into a static table, so it
// stays valid for the rest of the program.
const Kb_Layout_Spec &Layout_Spec(Kb_Layout layout)
{
    // Built once, on the first call; C++11 and later make this initialization thread-safe. Later
    // calls reuse the table.
    static const std::array<Row, 30> table = Build_Table();
    for (const Row &row : table)
        if (row.layout == layout)
            return row.spec;
    // Reached only for a value that no row names, such as an out-of-range cast. That value is
    // drawn as K15add3.
    return table.back().spec;
}
