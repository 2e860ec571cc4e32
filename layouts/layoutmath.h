// Keypad drawing arithmetic: which layout a model gets, and the rectangles a
// layout gives each slot for a window height. Pure functions, no widgets, so
// the tests can check every pixel without a window.
#pragma once

#include <QRect>
#include <QString>
#include <QVector>
#include <QtGlobal>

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

enum class Kb_Part { Key, Turn_Left, Press, Turn_Right, Turn_Left_2, Turn_Right_2, Hide };
enum class Kb_Key_Shape { Cell, Wide, Short };          // Wide spans two columns; Short is 3/4 high
enum class Kb_Key_Place { Grid, Left_Of_Origin, Between_Rows };

// One step of a layout, in the order the layout does its work.
struct Kb_Step
{
    Kb_Part part;
    int slot;                 // Hide: first slot
    int last = 0;             // Hide: last slot
    // Keys
    int col = 0, row = 0;
    Kb_Key_Shape shape = Kb_Key_Shape::Cell;
    Kb_Key_Place place = Kb_Key_Place::Grid;
    const char *picture = nullptr; // null: the slot's own key cap
    // Knob parts: size value 1..3, factor bases (the knob shift is added)
    int knob = 0;
    double bx = 0, by = 0;
    double label_by = -1;     // label at another y base; negative: the button's
    bool key_style = false;   // a turn button that takes the key style
    bool label_radius = false; // press label gets a rounded style of its own
};

inline Kb_Step Kb_Key(int slot, int col, int row) { Kb_Step s{Kb_Part::Key, slot}; s.col = col; s.row = row; return s; }
inline Kb_Step Kb_Knob(Kb_Part part, int slot, int knob, double bx, double by)
{
    Kb_Step s{part, slot};
    s.knob = knob;
    s.bx = bx;
    s.by = by;
    return s;
}
inline Kb_Step Kb_Hide(int first, int last) { Kb_Step s{Kb_Part::Hide, first}; s.last = last; return s; }

struct Kb_Layout_Spec
{
    double p;                  // key size factor of H
    double f[3];               // knob size factors of the key size; 0: not written
    double l, c;               // row and column gap factors of H
    double body[4], edit[4];   // ALL_KEY_BK and lineEdit, factors of H
    float x0, y0;              // key grid origin
    float dx, dy;              // knob shift
    std::vector<Kb_Step> steps;
    bool qr_code = false;      // customer-edition QR picture beside the keypad
    double qr[4] = {0, 0, 0, 0};
};

const Kb_Layout_Spec &Layout_Spec_15add3();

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
