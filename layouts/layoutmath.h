// Keypad drawing arithmetic: which layout a model gets, and the rectangles a
// layout gives each slot for a window height. Pure functions, no widgets, so
// the tests can check every pixel without a window.
#pragma once

#include <QRect>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <initializer_list>
#include <vector>

// Working values of the layout being applied, in pixels.
extern uint PYKEY_Width;
extern uint PYKEY_Height;
extern uint KN1_Height;
extern uint KN2_Height;
extern uint KN3_Height;
extern uint KN4_Height;

struct Kb_Rect
{
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Kb_Rect &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    bool operator!=(const Kb_Rect &o) const { return !(*this == o); }
};

inline QRect To_QRect(const Kb_Rect &r) { return QRect(r.x, r.y, r.w, r.h); }

// One routine per keypad model; K15add3 also draws every unknown model.
enum class Kb_Layout {
    K0add1_2, K0add1, K0add2, K0add3, K1add0, K2add0, K3add0, K3add1,
    K4Key, K4add2, K4add1, K4add3, K5Key_Mute, K6Key, K6add1, K6add2_Vesk_KD, K6add2,
    K9add0, K9add2, K9add3,
    K11add3, K12add3, K12add2,
    K12add4_Vesk, K12add4, K12add0,
    K16add0, K16add3, K21add1,
    K15add3,
};

// First matching rule wins. `variant` is the laid-out model's variant byte,
// `reported_variant` the one the keypad last reported.
Kb_Layout Choose_Keyboard_Layout(uchar keys, uchar knobs, uchar variant, uchar reported_variant,
                                 quint16 pid, uchar edition);
// The routine's method name, e.g. "Set_Keyboard_15add3".
QString Keyboard_Layout_Name(Kb_Layout layout);

// ---- arithmetic ----

// int(factor x extent) in double precision.
int Frac_Of(double factor, uint extent);
// A key-grid coordinate in single precision: the product with the height
// first, then the whole-pixel terms index x size and index x gap.
int Key_Grid_Pos(float origin, uint height, int index, uint size, uint gap);
// A knob factor: double base plus the single-precision knob shift.
inline double Knob_Factor(double base, float shift) { return base + double(shift); }

QString Key_Style();
QString Round_Style(uint size);

// ---- layouts as data ----

enum class Kb_Part { Key, Turn_Left, Press, Turn_Right, Turn_Left_2, Turn_Right_2 };
enum class Kb_Key_Shape { Cell, Wide, Short };          // Wide spans two columns; Short is 3/4 high
enum class Kb_Key_Place { Grid, Between_Rows };         // Between_Rows: half a key below its row

// A place of a knob part as drawn: factors of H, the knob shift included.
struct Kb_Place
{
    double x, y;
};

// One slot a layout uses.
struct Kb_Step
{
    Kb_Part part;
    int slot;
    // Keys
    int col = 0, row = 0;
    Kb_Key_Shape shape = Kb_Key_Shape::Cell;
    Kb_Key_Place place = Kb_Key_Place::Grid;
    // Knob parts: size value 1..3 and the place as drawn
    int knob = 0;
    Kb_Place at = {0, 0};
    double label_y = -1;       // label at another y; negative: the button's
    bool key_style = false;    // a turn button that takes the key style
    bool label_radius = false; // press label rounded with a style of its own
};

inline Kb_Step Kb_Key(int slot, int col, int row, Kb_Key_Shape shape = Kb_Key_Shape::Cell,
                      Kb_Key_Place place = Kb_Key_Place::Grid)
{
    Kb_Step s{Kb_Part::Key, slot};
    s.col = col;
    s.row = row;
    s.shape = shape;
    s.place = place;
    return s;
}
inline Kb_Step Kb_Knob(Kb_Part part, int slot, int knob, Kb_Place at)
{
    Kb_Step s{part, slot};
    s.knob = knob;
    s.at = at;
    return s;
}

// What sets one knob triple apart from the plain one.
struct Kb_Knob_Extra
{
    double r_label_y = -1;     // the turn-right picture at another y
    bool turns_key_style = false;
    bool press_label_radius = false;
};

using Kb_Steps = std::vector<Kb_Step>;

// Keys first..last in a regular grid of `cols` columns from column 0, row 0.
Kb_Steps Kb_Grid(int first, int last, int cols);
// A knob triple on slots l, p, r (turn left, press, turn right).
Kb_Steps Kb_Triple(int l, int p, int r, int knob, Kb_Place lp, Kb_Place pp, Kb_Place rp, Kb_Knob_Extra extra = {});
// The knob of five actions: a triple sized by knob 1, with a second turn
// left and turn right below its turn slots, sized by knob 2.
Kb_Steps Kb_Five_Action(const int slots[5], Kb_Place l, Kb_Place p, Kb_Place r, Kb_Place l2, Kb_Place r2);
Kb_Steps Kb_Join(std::initializer_list<Kb_Steps> parts);

struct Kb_Layout_Spec
{
    double p;                  // key size factor of H
    double f[3];               // knob size factors of the key size; 0: not written
    double l, c;               // row and column gap factors of H
    double body[4], edit[4];   // ALL_KEY_BK and lineEdit, factors of H
    float x0, y0;              // key grid origin
    float dx, dy;              // knob shift
    Kb_Steps steps;            // every slot 1..25 not named here is hidden
    bool qr_code = false;      // customer-edition QR picture beside the keypad
    double qr[4] = {0, 0, 0, 0}; // its x as drawn (shift included), y, w, h
};

// The table row of a layout.
const Kb_Layout_Spec &Layout_Spec(Kb_Layout layout);

// A knob factor from its place as drawn: the place less the shift is a
// decimal base of at most six places; the factor is that base plus the
// single-precision shift, as the layouts have always formed it.
double Knob_Place_Factor(double place, float shift);

enum class Kb_Button_Style { None, Key, Round };

// What a layout does to one slot.
struct Kb_Slot_Op
{
    int slot = 0;
    bool hide = false;
    Kb_Rect button, label;
    Kb_Button_Style style = Kb_Button_Style::None;
    uint round_size = 0;
    QString label_style;       // empty: the label's style is left alone
    QString picture;
    int pic_w = 0, pic_h = 0;  // the picture is scaled into this box
};

struct Kb_Layout_Result
{
    uint key_width = 0, key_height = 0;
    uint knob[3] = {0, 0, 0};
    bool knob_written[3] = {false, false, false};
    uint line_spacing = 0, column_spacing = 0;
    Kb_Rect body, edit;
    QVector<Kb_Slot_Op> ops;
    bool qr_code = false;
    Kb_Rect qr;
    int qr_pic = 0;

    const Kb_Slot_Op *op(int slot) const;
};

Kb_Layout_Result Compute_Keyboard_Layout(const Kb_Layout_Spec &spec, uint height);

// ---- fixed controls of the main window ----

struct Kb_Fixed_Rects
{
    Kb_Rect chooser, layer_sele, layer[3], tab, sele_key, banner;
    Kb_Rect cancel, cancel_2, read, download, frame;
};

Kb_Fixed_Rects Fixed_Control_Rects(uint width, uint height);
