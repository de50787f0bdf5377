/*
 * Checks the path from UI components to what is drawn, in stages. The first two tests call the
 * text functions directly: ParseRichText turns tagged text into styled runs and LayoutText places
 * such runs in lines. The DrawTest cases build a small hierarchy under the fixture's root, run
 * Frame() so that the draw list is made, and then read DrawList::Current() or ask which graphics
 * are visible at a point. Expected positions follow from a 1024 by 2048 screen with y pointing up,
 * so the canvas centre is at 512, 1024. Text widths follow from 11 units per character at size 20.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "assets/Template.h"
#include "render/DrawList.h"
#include "tween/Tween.h"
#include "ui/ScrollRect.h"
#include "ui/UiDraw.h"
#include "ui/UiTween.h"
#include "ui/Widgets.h"

namespace engine::test {

// Each case lists the expected runs as parallel vectors, one entry per run. Text outside tags must
// keep the colour and size handed to the parser, here white and 20.
TEST(RichTextTest, TagsSplitTheTextIntoStyledRuns) {
    const Color base = Color::White();
    struct Case {
        const char* text;
        std::vector<std::string> texts;
        std::vector<Color> colors;
        std::vector<float> sizes;
    };
    const Color red{1, 0, 0, 1};
    // The last two hex digits of a colour tag are alpha: 0x80 is 128, and 128 / 255 is about
    // 0.502, so 0.5 would not compare equal.
    const Color halfGreen{0, 1, 0, 128.f / 255};
    // A nested tag changes only its own property: "both" turns red but keeps size 40 from the tag
    // around it. A tag left open styles the rest of the text, and empty text gives no runs at all
    // rather than one empty run.
    const Case kCases[] = {
        {"plain", {"plain"}, {base}, {20}},
        {"a<color=#ff0000>b</color>c", {"a", "b", "c"}, {base, red, base}, {20, 20, 20}},
        {"<color=#00ff0080>x</color>", {"x"}, {halfGreen}, {20}},
        {"<size=40>big<color=red>both</color></size>", {"big", "both"}, {base, red}, {40, 40}},
        {"<b>bold</b>", {"bold"}, {base}, {20}},
        // Not tags: kept as they stand.
        {"1 < 2 <blink> </color> <size=x>", {"1 < 2 <blink> </color> <size=x>"}, {base}, {20}},
        {"<color=#ff0000>open", {"open"}, {red}, {20}},
        {"", {}, {}, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        const auto runs = ParseRichText(c.text, base, 20);
        // Must stop the test on a mismatch, since the loop below indexes the expected vectors by
        // the number of runs returned.
        ASSERT_EQ(runs.size(), c.texts.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.texts[i]);
            EXPECT_EQ(runs[i].color, c.colors[i]);
            EXPECT_EQ(runs[i].fontSize, c.sizes[i]);
        }
    }
    EXPECT_TRUE(ParseRichText("<b>x</b>", base, 20)[0].bold);
}

TEST(TextLayoutTest, WrapsAtSpacesAndBetweenWideCharacters) {
    // The default metrics: 0.55 em, so 11 units per character at size 20.
    const std::vector<TextRun> runs{{"aaa bbb ccc", Color::White(), 20, false, false}};
    const TextLayout wrapped =
        LayoutText(runs, {0, 0, 70, 200}, TextAnchor::UpperLeft, true, true, 1, "");
    // "aaa bbb" is 7 characters, 77 units, and does not fit in 70, so each word gets its own line.
    // The space at a break is not part of either run's text.
    ASSERT_EQ(wrapped.lineCount, 3);
    EXPECT_EQ(wrapped.runs[0].run.text, "aaa");
    EXPECT_EQ(wrapped.runs[1].run.text, "bbb");
    // Lines are filled from the top of the rect downwards. The first box ends at the top edge,
    // 200, and the next one 24 lower, the line height for size 20.
    EXPECT_NEAR(wrapped.runs[0].box.yMax(), 200, 1e-3);
    EXPECT_NEAR(wrapped.runs[1].box.yMax(), 200 - 24, 1e-3);

    // With wrapping off the rect does not limit the line: 11 characters take 121 units and stay on
    // one line though the rect is only 80 wide.
    const TextLayout one =
        LayoutText(runs, {0, 0, 80, 200}, TextAnchor::MiddleCenter, false, false, 1, "");
    EXPECT_EQ(one.lineCount, 1);
    EXPECT_NEAR(one.width, 11 * 11, 1e-3);

    // There is no space to break at, so the break must fall between characters. At 11 units each
    // the four would take 44 and fit in 45 on one line; two lines therefore also show that wide
    // characters measure more than Latin ones.
    const std::vector<TextRun> cjk{{"猫猫猫猫", Color::White(), 20, false, false}};
    EXPECT_EQ(LayoutText(cjk, {0, 0, 45, 200}, TextAnchor::UpperLeft, true, true, 1, "").lineCount,
              2);
    // Truncation drops lines that do not fit.
    EXPECT_EQ(LayoutText(runs, {0, 0, 70, 50}, TextAnchor::UpperLeft, true, true, 1, "").lineCount,
              2);
}

class DrawTest : public UiFixture {
  protected:
    // Collects, in draw order, the items whose source sits on an object of this name; the result
    // is empty if it drew nothing. Items without a source are skipped, and so are PushClip items,
    // so that a mask's clip does not count as something painted. The pointers refer to elements of
    // the current draw list, so fetch them again after each Frame().
    std::vector<const DrawItem*> ItemsOf(const std::string& name) {
        std::vector<const DrawItem*> out;
        for (const auto& item : DrawList::Current().items)
            if (item.source && item.source->gameObject()->name() == name &&
                item.kind != DrawItemKind::PushClip)
                out.push_back(&item);
        return out;
    }
};

TEST_F(DrawTest, CanvasesDrawInSortingOrderAfterTheWorld) {
    GameObject* popup = GameObject::CreateWith<RectTransform>("PopupCanvas");
    popup->AddComponent<Canvas>()->sortingOrder = 5;
    popup->AddComponent<CanvasScaler>();
    Image* over = ImageAt("Over", popup->transform(), {0, 0}, {100, 100});
    Image* under = ImageAt("Under", root, {0, 0}, {100, 100});
    under->color = {1, 0, 0, 0.5f};
    Image* hidden = ImageAt("Hidden", root, {0, 0}, {100, 100});
    hidden->color.a = 0;
    Frame();
    const auto& items = DrawList::Current().items;
    // Gives the position in draw order, or items.size() if the component has no item.
    auto indexOf = [&](const Component* c) {
        return std::find_if(items.begin(), items.end(),
                            [&](const DrawItem& i) { return i.source == c; }) -
               items.begin();
    };
    EXPECT_LT(indexOf(under), indexOf(over));
    // Equal to the size means not found: a graphic with alpha 0 adds no item.
    EXPECT_EQ(indexOf(hidden), static_cast<std::ptrdiff_t>(items.size()));
    // VisibleGraphicsAt lists the frontmost graphic first, the reverse of draw order.
    EXPECT_EQ(VisibleGraphicsAt(At({0, 0})), (std::vector<std::string>{"Over", "Under"}));
    ASSERT_EQ(ItemsOf("Under").size(), 1u);
    const DrawItem& q = *ItemsOf("Under")[0];
    EXPECT_EQ(q.space, DrawSpace::Screen);
    EXPECT_EQ(q.color, (Color{1, 0, 0, 0.5f}));
    const Vector2 lowerLeft = q.transform.Apply({q.rect.xMin(), q.rect.yMin()});
    // The 100 by 100 image is centred on the screen, so its corner is 50 from the centre on both
    // axes: 512 - 50 = 462 and 1024 - 50 = 974. The item's rect is local and needs its transform
    // to reach screen units.
    EXPECT_EQ(lowerLeft, (Vector2{462, 974}));

    // A canvas group fades everything under it.
    popup->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Frame();
    EXPECT_EQ(ItemsOf("Over")[0]->color.a, 0.5f);
}

// Canvases of equal order draw in hierarchy order, wherever they sit in the
// scene and whenever they were made; a canvas under an inactive object or
// under another canvas starts no walk of its own.
TEST_F(DrawTest, CanvasesOfEqualOrderDrawInHierarchyOrder) {
    GameObject* holder = GameObject::Create("Holder");
    GameObject* back = GameObject::CreateWith<RectTransform>("Back", holder->transform());
    GameObject* front = GameObject::CreateWith<RectTransform>("Front", holder->transform());
    // Neither canvas sets a sortingOrder, so only the hierarchy can decide between them.
    for (GameObject* go : {back, front}) {
        go->AddComponent<Canvas>();
        go->AddComponent<CanvasScaler>();
    }
    ImageAt("InBack", back->transform(), {0, 0}, {100, 100});
    ImageAt("InFront", front->transform(), {0, 0}, {100, 100});
    ImageAt("InRoot", root, {0, 0}, {100, 100});
    // The nested canvas is drawn within the walk of the root canvas. As a later sibling of InRoot
    // it comes out above it, yet below both canvases under Holder.
    GameObject* nested = GameObject::CreateWith<RectTransform>("Nested", root);
    nested->AddComponent<Canvas>();
    ImageAt("InNested", nested->transform(), {0, 0}, {100, 100});
    EXPECT_EQ(VisibleGraphicsAt(At({0, 0})),
              (std::vector<std::string>{"InFront", "InBack", "InNested", "InRoot"}));

    // Being first among siblings means being drawn first, so Front drops behind Back. No Frame()
    // is run here; the query has to follow the hierarchy as it stands.
    front->transform()->SetAsFirstSibling();
    EXPECT_EQ(VisibleGraphicsAt(At({0, 0})),
              (std::vector<std::string>{"InBack", "InFront", "InNested", "InRoot"}));
    holder->SetActive(false);
    EXPECT_EQ(VisibleGraphicsAt(At({0, 0})), (std::vector<std::string>{"InNested", "InRoot"}));
    holder->SetActive(true);
    canvas->SetEnabled(false);  // the nested canvas now starts its own walk
    EXPECT_EQ(VisibleGraphicsAt(At({0, 0})),
              (std::vector<std::string>{"InBack", "InFront", "InNested"}));
}

// The view spans -100 to 100 on both axes. Straddling covers x from 50 to 150 and is cut in half,
// Outside starts at y 375 and is wholly beyond the edge, and Sibling has the same place as Outside
// but is not a child of the view.
TEST_F(DrawTest, MasksClipTheirChildren) {
    Image* view = ImageAt("View", root, {0, 0}, {200, 200});
    view->gameObject()->AddComponent<RectMask2D>();
    ImageAt("Inside", view->transform(), {0, 0}, {50, 50});
    ImageAt("Straddling", view->transform(), {100, 0}, {100, 50});
    ImageAt("Outside", view->transform(), {0, 400}, {50, 50});
    ImageAt("Sibling", root, {0, 400}, {50, 50});
    Frame();
    const auto& items = DrawList::Current().items;
    auto push = std::find_if(items.begin(), items.end(),
                             [](const DrawItem& i) { return i.kind == DrawItemKind::PushClip; });
    ASSERT_NE(push, items.end());
    // The clip rect is in screen units: 512 - 100 = 412 and 1024 - 100 = 924.
    EXPECT_EQ(push->rect, (engine::Rect{412, 924, 200, 200}));
    // The search starts at the push, so it finds the pop that follows it. With a single mask in
    // the scene that is the matching one; nested masks would need a depth count.
    auto pop = std::find_if(push, items.end(),
                            [](const DrawItem& i) { return i.kind == DrawItemKind::PopClip; });
    ASSERT_NE(pop, items.end());
    auto between = [&](const std::string& name) {
        return std::any_of(push, pop, [&](const DrawItem& i) {
            return i.source && i.source->gameObject()->name() == name;
        });
    };
    EXPECT_TRUE(between("Inside"));
    EXPECT_TRUE(between("Straddling"));
    // A child entirely outside the clip is left out of the list, not merely drawn and clipped
    // away.
    EXPECT_TRUE(ItemsOf("Outside").empty());
    EXPECT_FALSE(between("Sibling"));
    EXPECT_EQ(ItemsOf("Sibling").size(), 1u);
    EXPECT_TRUE(FindVisibleElement("Straddling").clipped);
}

TEST_F(DrawTest, FilledAndSlicedImagesBuildMeshes) {
    auto sprite = std::make_shared<Sprite>("Panel", "panel.png", engine::Rect{0, 0, 100, 100});
    Image* bar = ImageAt("Bar", root, {0, 0}, {200, 50});
    bar->sprite = sprite;
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 0.25f;
    // The pie has no sprite and leaves fillMethod and the fill's start at their defaults, so the
    // check on its vertices also pins those defaults.
    Image* pie = ImageAt("Pie", root, {0, 300}, {100, 100});
    pie->type = ImageType::Filled;
    pie->fillAmount = 0.5f;
    Image* box = ImageAt("Box", root, {0, -300}, {300, 60});
    box->sprite = sprite;
    box->type = ImageType::Sliced;
    box->border = {20, 20, 20, 20};
    Frame();

    // at(0) throws if the object drew nothing, so a missing item fails the test instead of reading
    // past the end of the vector.
    const DrawItem& b = *ItemsOf("Bar").at(0);
    ASSERT_EQ(b.kind, DrawItemKind::Mesh);
    float maxX = -1e9f, maxU = 0;
    for (const auto& v : b.vertices) {
        maxX = std::max(maxX, v.position.x);
        maxU = std::max(maxU, v.uv.x);
    }
    // The bar runs from -100 to 100; a quarter of its 200 units is 50, so the mesh ends at -50.
    // The u coordinate must stop at 0.25 as well, which means the sprite is cut off rather than
    // squeezed into the filled part.
    EXPECT_NEAR(maxX, -100 + 50, 1e-3);
    EXPECT_NEAR(maxU, 0.25f, 1e-5);

    // Half a clockwise pie from the bottom covers the left half.
    const DrawItem& p = *ItemsOf("Pie").at(0);
    for (const auto& v : p.vertices)
        EXPECT_LE(v.position.x, 1e-3);

    const DrawItem& s = *ItemsOf("Box").at(0);
    // Slicing gives a 3 by 3 grid whose cells share no vertices: 9 cells with 4 vertices each make
    // 36, and two triangles per cell make 9 * 6 = 54 indices.
    EXPECT_EQ(s.vertices.size(), 36u);
    EXPECT_EQ(s.indices.size(), 54u);
    float minY = 1e9f;
    for (const auto& v : s.vertices)
        minY = std::min(minY, v.position.y);
    EXPECT_NEAR(minY, -30, 1e-3);

    // The two ends of the fill range are special: at 0 the image adds no item, and at exactly 1 it
    // goes back to a plain Quad instead of a Mesh. The 31 frames have to carry the 0.5 long tween
    // to its end.
    pie->fillAmount = 0;
    UiTween::FillAmount(bar, 1.0f, 0.5f);
    Frames(31);
    EXPECT_TRUE(ItemsOf("Pie").empty());
    EXPECT_EQ(bar->fillAmount, 1.0f);
    EXPECT_EQ(ItemsOf("Bar").at(0)->kind, DrawItemKind::Quad);
}

TEST_F(DrawTest, TextDrawsItsRunsAndTheFitterSizesIt) {
    auto* label = Rect("Label", root, {0, 0}, {10, 40})->gameObject()->AddComponent<Text>();
    label->fontSize = 20;
    label->text = "ab<color=#ff0000>cd</color>";
    label->horizontalOverflow = HorizontalWrapMode::Overflow;
    auto* fitter = label->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = FitMode::PreferredSize;
    Frame();
    // Only the four visible characters count: 4 * 11 = 44. The tags add no width, and the fitter
    // replaces the width of 10 set above.
    EXPECT_NEAR(RectTransform::Of(label)->rect().width, 44, 1e-3);
    const auto items = ItemsOf("Label");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->kind, DrawItemKind::Text);
    EXPECT_EQ(items[0]->text, "ab");
    EXPECT_EQ(items[1]->text, "cd");
    EXPECT_EQ(items[1]->color, (Color{1, 0, 0, 1}));
    // The second run starts where "ab" ends, 2 * 11 = 22 further right.
    EXPECT_NEAR(items[1]->rect.x - items[0]->rect.x, 22, 1e-3);
}

// A fitted label is measured for its size and drawn every frame; a still one is
// laid out once (a name of megabytes took seconds a frame), a changed one again.
TEST_F(DrawTest, StillFittedLabelIsLaidOutOnlyWhenItChanges) {
    // Counts measurements and passes them on to the base class, so the layout is the same as with
    // the default metrics. The counter is mutable because MeasureWidth is const.
    struct CountingMetrics : FontMetrics {
        mutable int calls = 0;
        float MeasureWidth(std::string_view text, float fontSize, const std::string& font,
                           bool bold) const override {
            ++calls;
            return FontMetrics::MeasureWidth(text, fontSize, font, bold);
        }
    };
    auto metrics = std::make_shared<CountingMetrics>();
    SetFontMetrics(metrics);
    auto* label = Rect("Label", root, {0, 0}, {10, 40})->gameObject()->AddComponent<Text>();
    label->fontSize = 20;
    label->text = "a still name";
    auto* fitter = label->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = FitMode::PreferredSize;
    fitter->verticalFit = FitMode::PreferredSize;
    Frame();
    const float width = RectTransform::Of(label)->rect().width;
    ASSERT_GT(metrics->calls, 0);
    // The first frame has to measure; clearing the counter leaves only what the still frames add.
    metrics->calls = 0;
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(metrics->calls, 0);
    // The text grows from 12 characters to 19, so the fitted width should go from 132 to 209. A
    // stale layout would keep the old width.
    label->text = "a longer still name";
    Frame();
    EXPECT_GT(metrics->calls, 0);
    EXPECT_GT(RectTransform::Of(label)->rect().width, width);
    SetFontMetrics(nullptr);
}

// A label keeps its last layout; each of these edits must show in the next one.
TEST_F(DrawTest, TextIsLaidOutAgainAfterAnythingItDependsOnChanges) {
    // Gives every byte a full em, 20 units at size 20 instead of 11, so that swapping the metrics
    // must move or rewrap the text.
    struct WideMetrics : FontMetrics {
        float MeasureWidth(std::string_view text, float fontSize, const std::string&,
                           bool) const override {
            return static_cast<float>(text.size()) * fontSize;
        }
    };
    // The edits are plain function pointers, so the lambdas cannot capture and must reach
    // everything through the label and its rect.
    struct Case {
        const char* name;
        void (*edit)(Text&, RectTransform&);
    };
    const Case cases[] = {
        {"text", [](Text& t, RectTransform&) { t.text = "abc def ghi"; }},
        {"font size", [](Text& t, RectTransform&) { t.fontSize = 30; }},
        {"colour",
         [](Text& t, RectTransform&) {
             // The summary below records only the red channel, so a new colour must differ from
             // the default in red to be noticed.
             t.color = Color{0, 1, 0, 1};
         }},
        {"alignment", [](Text& t, RectTransform&) { t.alignment = TextAnchor::LowerRight; }},
        {"wrap",
         [](Text& t, RectTransform&) { t.horizontalOverflow = HorizontalWrapMode::Overflow; }},
        {"rich text", [](Text& t, RectTransform&) { t.supportRichText = false; }},
        {"line spacing", [](Text& t, RectTransform&) { t.lineSpacing = 2; }},
        {"rect size",
         [](Text&, RectTransform& r) {
             r.SetSizeDelta({40, 200});
         }},
        {"parent size",
         [](Text&, RectTransform& r) {
             // Changes nothing on the label itself. Its anchors span half of the parent, so its
             // width goes from 100 to 150, and the 121 units of text that had to wrap now fit on
             // one line.
             RectTransform* parent = RectTransform::Of(r.parent()->gameObject());
             parent->SetSizeDelta({300, 300});
         }},
        {"metrics", [](Text&, RectTransform&) { SetFontMetrics(std::make_shared<WideMetrics>()); }},
    };
    // Flattens a layout into a string for comparison. It leaves out box sizes, bold and the colour
    // channels other than red; an edit that affects only those would look like no change, so
    // extend this when adding such a case.
    auto summary = [](const TextLayout& l) {
        std::string s = std::to_string(l.lineCount) + "/" + std::to_string(l.width) + "/" +
                        std::to_string(l.height);
        for (const TextLayoutRun& r : l.runs)
            s += "|" + r.run.text + "@" + std::to_string(r.box.x) + "," + std::to_string(r.box.y) +
                 "," + std::to_string(r.run.fontSize) + "," + std::to_string(r.run.color.r);
        return s;
    };
    // Each case builds its own holder and label, so an edit never carries over into the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* holder = Rect("Holder", root, {0, 0}, {200, 200});
        RectTransform* rt = Rect("Label", holder, {0, 0}, {100, 200});
        // Anchoring to the left half of the holder with no extra size gives 100 by 200 and makes
        // the rect depend on the parent, which the parent size case needs.
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0.5f, 1});
        rt->SetSizeDelta({0, 0});
        auto* label = rt->gameObject()->AddComponent<Text>();
        label->fontSize = 20;
        label->text = "abc <b>def</b> ghi";
        const std::string before = summary(label->Layout());
        EXPECT_EQ(summary(label->Layout()), before);
        c.edit(*label, *rt);
        // The reference result, computed from the label's present fields without going through the
        // label's kept layout. It must use the same inputs as Text::Layout(), so a new property
        // that affects layout has to be added here too.
        TextLayout fresh = LayoutText(
            label->supportRichText
                ? ParseRichText(label->text, label->color, static_cast<float>(label->fontSize))
                : std::vector<TextRun>{{label->text, label->color,
                                        static_cast<float>(label->fontSize), false, false}},
            rt->rect(), label->alignment, label->horizontalOverflow == HorizontalWrapMode::Wrap,
            label->verticalOverflow == VerticalWrapMode::Truncate, label->lineSpacing, label->font);
        // Both checks are needed: the first shows that the edit had a visible effect, the second
        // that the kept layout was replaced by the right one and not just by a different one.
        EXPECT_NE(summary(label->Layout()), before);
        EXPECT_EQ(summary(label->Layout()), summary(fresh));
        SetFontMetrics(nullptr);
        Destroy(holder->gameObject());
        Frame();
    }
}

TEST_F(DrawTest, PanelTemplatesDeclareUiComponents) {
    const char* json = R"({
      "name": "UiTestPanel",
      "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                    "sizeDelta": [0, 0]},
      "components": [{"type": "Canvas", "overrideSorting": true, "sortingOrder": 7},
                     {"type": "CanvasGroup", "alpha": 0.5}],
      "children": [
        {"name": "CloseBtn",
         "transform": {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
                       "pivot": [1, 1], "sizeDelta": [120, 80], "anchoredPosition": [-10, -10]},
         "components": [{"type": "Image", "color": "#FF000080"},
                        {"type": "Button", "targetGraphic": "CloseBtn"}],
         "children": [{"name": "Label", "transform": {"type": "RectTransform"},
                       "components": [{"type": "Text", "text": "Close", "fontSize": 30,
                                       "alignment": 4}]}]}
      ]})";
    auto tmpl = Template::Parse(json, "UI/UiTestPanel.json");
    ASSERT_NE(tmpl, nullptr);
    GameObject* panel = tmpl->Instantiate(root);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetComponent<Canvas>()->sortingOrder, 7);
    Transform* close = panel->transform()->Find("CloseBtn");
    ASSERT_NE(close, nullptr);
    auto* button = close->gameObject()->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    // The template names its target graphic by object name; after instantiation it must point to
    // the Image on the new button.
    EXPECT_EQ(button->targetGraphic.Get(), close->gameObject()->GetComponent<Image>());
    // Anchor and pivot are both the top right corner, 10 units in, so the right edge is at 1014
    // and the top at 2038. Taking off the size of 120 by 80 gives the lower left corner 894, 1958.
    EXPECT_EQ(RectTransform::Of(close->gameObject())->screenRect(),
              (engine::Rect{1024 - 130, 2048 - 90, 120, 80}));
    int clicks = 0;
    // The handler holds a reference to a local, so the button must not be clicked after this test
    // returns.
    button->onClick += [&] { ++clicks; };
    // The centre of the button: 894 + 60 = 954 and 1958 + 40 = 1998.
    Tap({1024 - 70, 2048 - 50});
    EXPECT_EQ(clicks, 1);
    // This comes from the CanvasGroup on the panel, the button's parent. The alpha in the image's
    // own colour, 128 / 255, is not part of it.
    EXPECT_EQ(FindVisibleElement("CloseBtn").groupAlpha, 0.5f);
}

}  // namespace engine::test
