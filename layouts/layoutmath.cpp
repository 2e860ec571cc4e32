/*
 * Turns a keypad's layout spec and the window height into pixel rectangles, styles and pictures
 * for each key slot. Choose_Keyboard_Layout maps the reported key count, knob count and model
 * bytes to a layout. Compute_Keyboard_Layout then sizes keys, knobs and gaps as fractions of the
 * height, builds one op per spec step through Key_Op or Knob_Op, and adds hide ops for unused
 * slots. The Kb_* builders assemble the spec step lists. The arithmetic keeps float and double
 * steps apart in a fixed order, so each pixel value comes out the same way every time.
 */
#include "layouts/layoutmath.h"

#include <cmath>

// Filled from each computed layout when it is applied to the form.
uint PYKEY_Width;
uint PYKEY_Height;
uint KN1_Height;
uint KN2_Height;
uint KN3_Height;
uint KN4_Height;

// Selects first by key count and then by knob count, with some cases split further by variant, PID
// or edition. For example, 4 keys, 1 knob, variant 0 and PID 0x8851 give K4add2. Any combination
// without a case falls through to K15add3.
Kb_Layout Choose_Keyboard_Layout(uchar keys, uchar knobs, uchar variant, uchar reported_variant,
                                 quint16 pid, uchar edition)
{
    using L = Kb_Layout;
    switch (keys) {
    case 0:
        if (knobs == 1)
            return reported_variant >= 10 ? L::K0add1_2 : L::K0add1;
        if (knobs == 2)
            return pid == 0x8850 ? L::K0add2 : L::K0add1;
        if (knobs == 3)
            return L::K0add3;
        break;
    case 1:
        if (knobs == 0)
            return L::K1add0;
        break;
    case 2:
        if (knobs == 0)
            return L::K2add0;
        break;
    case 3:
        if (knobs == 0)
            return L::K3add0;
        if (knobs == 1)
            return L::K3add1;
        break;
    case 4:
        if (knobs == 0)
            return L::K4Key;
        if (knobs == 1 && variant == 0)
            return pid == 0x8851 ? L::K4add2 : L::K4add1;
        if (knobs == 1 && variant == 1)
            return L::K4add2;
        if (knobs == 3)
            return L::K4add3;
        break;
    case 5:
        if (knobs == 0)
            return L::K5Key_Mute;
        break;
    case 6:
        if (knobs == 0)
            return L::K6Key;
        if (knobs == 1)
            return L::K6add1;
        if (knobs == 2)
            return edition == 1 ? L::K6add2_Vesk_KD : L::K6add2;
        break;
    case 9:
        if (knobs == 0)
            return L::K9add0;
        if (knobs == 2)
            return L::K9add2;
        if (knobs == 3)
            return L::K9add3;
        break;
    case 11:
        if (knobs == 3)
            return L::K11add3;
        break;
    case 12:
        if (knobs == 3)
            return L::K12add3;
        if (knobs == 4)
            return edition == 1 ? L::K12add4_Vesk : L::K12add4;
        if (knobs == 0)
            return L::K12add0;
        if (knobs == 2)
            return L::K12add2;
        break;
    case 16:
        if (knobs == 0)
            return L::K16add0;
        if (knobs == 3)
            return L::K16add3;
        break;
    case 21:
        if (knobs == 1)
            return L::K21add1;
        break;
    default:
        break;
    }
    return L::K15add3;
}

QString Keyboard_Layout_Name(Kb_Layout layout)
{
    // Indexed by the enum's integer value, so the entries must stay in the enum's order.
    static const char *const names[] = {
        "0add1_2", "0add1", "0add2", "0add3", "1add0", "2add0", "3add0", "3add1",
        "4Key", "4add2", "4add1", "4add3", "5Key_Mute", "6Key", "6add1", "6add2_Vesk_KD", "6add2",
        "9add0", "9add2", "9add3",
        "11add3", "12add3", "12add2",
        "12add4_Vesk", "12add4", "12add0",
        "16add0", "16add3", "21add1",
        "15add3",
    };
    return QStringLiteral("Set_Keyboard_") + QLatin1String(names[int(layout)]);
}

int Frac_Of(double factor, uint extent)
{
    // Truncates toward zero: 0.5 of 801 is 400, not 401.
    return int(factor * double(extent));
}

// The origin is a fraction of the height, and index counts whole keys plus gaps before this one.
// For example, origin 0.25 and height 640 give 160; index 2 with size 80 and gap 10 gives 160 +
// 160 + 20 = 340.
int Key_Grid_Pos(float origin, uint height, int index, uint size, uint gap)
{
    // volatile keeps every step rounded to single precision whatever the
    // optimiser would like to keep in a wider register.
    volatile float v = origin * float(height);
    if (index != 0) {
        v = v + float(qint64(index) * qint64(size));
        v = v + float(qint64(index) * qint64(gap));
    }
    return int(v);
}

QString Key_Style()
{
    return QStringLiteral("QPushButton{background-color: rgba(125, 125, 125, 5);border-radius:10px;color:#FFFFFF;}");
}

QString Round_Style(uint size)
{
    // Integer halving: a size of 75 gives a 37px radius.
    return QStringLiteral("QPushButton{background-color: rgba(125, 125, 125, 5);border-radius:")
           + QString::number(size / 2) + QStringLiteral("px;color:#FFFFFF;}");
}

static Kb_Rect Frac_Rect(const double f[4], uint h)
{
    // x, y, width and height are all fractions of the same height h.
    return {Frac_Of(f[0], h), Frac_Of(f[1], h), Frac_Of(f[2], h), Frac_Of(f[3], h)};
}

double Knob_Place_Factor(double place, float shift)
{
    // Dividing the whole number of millionths gives the very double that the
    // base's decimal literal would.
    const double base = std::round((place - double(shift)) * 1e6) / 1e6;
    return Knob_Factor(base, shift);
}

static Kb_Slot_Op Key_Op(const Kb_Layout_Spec &spec, const Kb_Step &s, const Kb_Layout_Result &r, uint h)
{
    Kb_Slot_Op op;
    op.slot = s.slot;
    op.style = Kb_Button_Style::Key;
    const uint kw = r.key_width, kh = r.key_height;
    op.button.x = Key_Grid_Pos(spec.x0, h, s.col, kw, r.column_spacing);
    op.button.y = Key_Grid_Pos(spec.y0, h, s.row, kh, r.line_spacing);
    op.button.w = int(kw);
    op.button.h = int(kh);
    op.pic_w = op.pic_h = int(kh);
    // For example, y0 0.25, h 640, key 80 and row gap 10 give 160 + 120 + 20 = 300.
    if (s.place == Kb_Key_Place::Between_Rows) {
        // Half a key lower than the row: the single-precision origin widened,
        // then the half key in double and the whole gaps last.
        const volatile float origin = spec.y0 * float(h);
        op.button.y = int(double(origin) + 1.5 * double(kh) + double(2 * r.line_spacing));
    }
    switch (s.shape) {
    case Kb_Key_Shape::Cell:
        break;
    case Kb_Key_Shape::Wide:
        // The width takes the row gap; the two gaps are equal where it is used.
        op.button.w = int(2 * kw + r.line_spacing);
        op.pic_w = op.pic_h = int(2 * kh + r.line_spacing);
        break;
    case Kb_Key_Shape::Short:
        // For example, a key of 75 becomes 56 high.
        op.button.h = Frac_Of(0.75, kh);
        break;
    }
    op.label = op.button;
    const bool two = s.shape != Kb_Key_Shape::Cell;
    // Any non-Cell shape loads the picture with the _2 suffix, e.g. ":/image/KEY7_2.png".
    op.picture = QStringLiteral(":/image/KEY%1%2.png").arg(s.slot).arg(two ? "_2" : "");
    return op;
}

static Kb_Slot_Op Knob_Op(const Kb_Layout_Spec &spec, const Kb_Step &s, const Kb_Layout_Result &r, uint h)
{
    Kb_Slot_Op op;
    op.slot = s.slot;
    // Knob numbers in steps are one-based. A press part fills the knob's whole size; a turn part
    // gets 60% of it, so 90 gives 54.
    const uint size = r.knob[s.knob - 1];
    const int side = s.part == Kb_Part::Press ? int(size) : Frac_Of(0.6, size);
    op.button = {Frac_Of(Knob_Place_Factor(s.at.x, spec.dx), h), Frac_Of(Knob_Place_Factor(s.at.y, spec.dy), h),
                 side, side};
    op.label = op.button;
    // A negative label_y keeps the label on the button's rectangle.
    if (s.label_y >= 0)
        op.label.y = Frac_Of(Knob_Place_Factor(s.label_y, spec.dy), h);
    op.pic_w = op.pic_h = side;
    switch (s.part) {
    case Kb_Part::Press:
        op.style = Kb_Button_Style::Round;
        op.round_size = size;
        op.picture = QStringLiteral(":/image/KN_IN150x150.png");
        // The label keeps the background the form gave it, now rounded.
        if (s.label_radius)
            op.label_style = QStringLiteral("QLabel{background-color: rgb(52, 52, 52);border-radius:%1px;}").arg(size / 2);
        break;
    case Kb_Part::Turn_Left:
        op.picture = QStringLiteral(":/image/KN_LEFT114x97.png");
        break;
    case Kb_Part::Turn_Right:
        op.picture = QStringLiteral(":/image/KN_RIGHT114x97.png");
        break;
    case Kb_Part::Turn_Left_2:
        op.picture = QStringLiteral(":/image/KN_LEFT114x97_2.png");
        break;
    case Kb_Part::Turn_Right_2:
        op.picture = QStringLiteral(":/image/KN_RIGHT114x97_2.png");
        break;
    case Kb_Part::Key:
        break;
    }
    // Applied after the switch, so it overrides the Round style a press part would get.
    if (s.key_style)
        op.style = Kb_Button_Style::Key;
    return op;
}

Kb_Layout_Result Compute_Keyboard_Layout(const Kb_Layout_Spec &spec, uint h)
{
    Kb_Layout_Result r;
    // Keys are square, with the side a fraction of the height. Knob sizes are fractions of the key
    // side, and only a positive factor writes one. knob_written lets the caller keep earlier
    // values for knobs this spec leaves out.
    r.key_width = r.key_height = uint(Frac_Of(spec.p, h));
    for (int j = 0; j < 3; ++j) {
        if (spec.f[j] > 0) {
            r.knob[j] = uint(Frac_Of(spec.f[j], r.key_width));
            r.knob_written[j] = true;
        }
    }
    r.line_spacing = uint(Frac_Of(spec.l, h));
    r.column_spacing = uint(Frac_Of(spec.c, h));
    r.body = Frac_Rect(spec.body, h);
    r.edit = Frac_Rect(spec.edit, h);

    bool used[26] = {};
    for (const Kb_Step &s : spec.steps) {
        // The ops follow step order, and the hide ops for unused slots come after all of them.
        r.ops.append(s.part == Kb_Part::Key ? Key_Op(spec, s, r, h) : Knob_Op(spec, s, r, h));
        used[s.slot] = true;
    }
    for (int n = 1; n <= 25; ++n) {
        if (used[n])
            continue;
        Kb_Slot_Op op;
        op.slot = n;
        op.hide = true;
        r.ops.append(op);
    }

    if (spec.qr_code) {
        r.qr_code = true;
        // Only the x position goes through the knob shift. The picture is a square as wide as the
        // QR rectangle.
        r.qr = {Frac_Of(Knob_Place_Factor(spec.qr[0], spec.dx), h), Frac_Of(spec.qr[1], h),
                Frac_Of(spec.qr[2], h), Frac_Of(spec.qr[3], h)};
        r.qr_pic = Frac_Of(spec.qr[2], h);
    }
    return r;
}

const Kb_Slot_Op *Kb_Layout_Result::op(int slot) const
{
    // Returns the first op for the slot, or nullptr when no op names it.
    for (const Kb_Slot_Op &o : ops)
        if (o.slot == slot)
            return &o;
    return nullptr;
}

Kb_Steps Kb_Grid(int first, int last, int cols)
{
    Kb_Steps steps;
    for (int n = first; n <= last; ++n)
        steps.push_back(Kb_Key(n, (n - first) % cols, (n - first) / cols));
    return steps;
}

Kb_Steps Kb_Triple(int l, int p, int r, int knob, Kb_Place lp, Kb_Place pp, Kb_Place rp, Kb_Knob_Extra extra)
{
    // The left turn, press and right turn of one knob. The extras set the key style on both turns,
    // the radius on the press label and the label position of the right turn.
    Kb_Steps steps{Kb_Knob(Kb_Part::Turn_Left, l, knob, lp), Kb_Knob(Kb_Part::Press, p, knob, pp),
                   Kb_Knob(Kb_Part::Turn_Right, r, knob, rp)};
    steps[0].key_style = steps[2].key_style = extra.turns_key_style;
    steps[1].label_radius = extra.press_label_radius;
    steps[2].label_y = extra.r_label_y;
    return steps;
}

Kb_Steps Kb_Five_Action(const int slots[5], Kb_Place l, Kb_Place p, Kb_Place r, Kb_Place l2, Kb_Place r2)
{
    // Knob 1 takes the triple, and knob 2 adds the second pair of turn parts.
    Kb_Steps steps = Kb_Triple(slots[0], slots[1], slots[2], 1, l, p, r);
    steps.push_back(Kb_Knob(Kb_Part::Turn_Left_2, slots[3], 2, l2));
    steps.push_back(Kb_Knob(Kb_Part::Turn_Right_2, slots[4], 2, r2));
    return steps;
}

Kb_Steps Kb_Join(std::initializer_list<Kb_Steps> parts)
{
    Kb_Steps steps;
    // Concatenates the parts in the given order.
    for (const Kb_Steps &part : parts)
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

Kb_Fixed_Rects Fixed_Control_Rects(uint w, uint h)
{
    // Horizontal values scale with the width and vertical ones with the height. The layer buttons
    // are squares whose side comes from the height.
    auto W = [w](double f) { return Frac_Of(f, w); };
    auto H = [h](double f) { return Frac_Of(f, h); };
    Kb_Fixed_Rects r;
    r.chooser = {W(0.10), H(0.25), W(0.79), H(0.60)};
    r.layer_sele = {W(0.675), H(0.04), W(0.045), H(0.035)};
    r.layer[0] = {W(0.72), H(0.04), H(0.035), H(0.035)};
    r.layer[1] = {W(0.75), H(0.04), H(0.035), H(0.035)};
    r.layer[2] = {W(0.78), H(0.04), H(0.035), H(0.035)};
    r.tab = {W(0.006), H(0.5), W(0.988), H(0.5)};
    r.sele_key = {W(0.007), H(0.458), W(0.068), H(0.04)};
    r.banner = {0, 0, int(w), H(0.035)};
    r.cancel = {W(0.8725), H(0.11), W(0.11), H(0.07)};
    r.cancel_2 = {W(0.8725), H(0.19), W(0.11), H(0.07)};
    r.read = {W(0.8725), H(0.27), W(0.11), H(0.07)};
    r.download = {W(0.8725), H(0.35), W(0.11), H(0.07)};
    r.frame = {W(0.86), H(0.03), W(0.135), H(0.47)};
    return r;
}
