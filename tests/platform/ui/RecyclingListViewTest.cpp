/*
 * Scrolls a list of 200 songs and checks that a handful of row objects serves them all. The
 * adapter makes rows from a JSON template and writes the song for a holder's current index into
 * its title. The data object is tied to the list, so replacing the items and running a frame is
 * enough to refresh what is shown. Tests read the result back from the collected UI elements, as a
 * player would see it.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "assets/Template.h"
#include "ui/RecyclingListView.h"
#include "ui/ScrollRect.h"
#include "ui/UiDraw.h"

namespace engine::test {

namespace {

const char* kRowJson = R"({
  "name": "Row",
  "transform": {"type": "RectTransform", "sizeDelta": [0, 100]},
  "components": [{"type": "Image"}],
  "children": [{"name": "Title", "transform": {"type": "RectTransform"},
                "components": [{"type": "Text", "fontSize": 30}]}]})";

// Caches the title so that binding needs no search. CollectViews must run after root is set and
// before the first bind, which uses the pointer unchecked.
struct RowHolder : ListViewsHolder {
    Text* title = nullptr;
    void CollectViews() override {
        title = root->transform()->Find("Title")->gameObject()->GetComponent<Text>();
    }
};

/// The game's kind of adapter: a subclass making rows from one template.
class SongAdapter : public RecyclingListView {
  public:
    std::shared_ptr<Template> rowTemplateData;
    std::unique_ptr<ListItemData<std::string>> Data;
    int created = 0;
    std::map<int, int> binds;

  protected:
    // The index is ignored since all rows look alike. The new row is parented to the scroll
    // content, and created counts how often a fresh one was needed.
    std::unique_ptr<ListViewsHolder> CreateViewsHolder(int) override {
        auto h = std::make_unique<RowHolder>();
        h->root = rowTemplateData->Instantiate(GetComponent<ScrollRect>()->content.Get());
        ++created;
        return h;
    }
    void UpdateViewsHolder(ListViewsHolder& holder) override {
        // The cast holds because CreateViewsHolder makes nothing but RowHolder objects. ItemIndex
        // is the item now shown, which changes as the holder is reused.
        static_cast<RowHolder&>(holder).title->text = (*Data)[holder.ItemIndex];
        ++binds[holder.ItemIndex];
    }
};

}  // namespace

class RecyclingListViewTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        GameObject* view = ImageAt("List", root, {0, 0}, {600, 400})->gameObject();
        view->AddComponent<RectMask2D>();
        scroll = view->AddComponent<ScrollRect>();
        scroll->horizontal = false;
        // Without inertia the content stays where a drag leaves it, so the rows in view can be
        // predicted exactly.
        scroll->inertia = false;
        RectTransform* content = Rect("Content", view->transform(), {0, 0}, {0, 0});
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        scroll->content = content;
        list = view->AddComponent<SongAdapter>();
        // The template and data are both in place before the frame at the end of the set-up,
        // because creating and binding rows reads them.
        list->rowTemplateData = Template::Parse(kRowJson, "UI/Row.json");
        list->Data = std::make_unique<ListItemData<std::string>>(list);
        std::vector<std::string> songs;
        for (int i = 0; i < 200; ++i)
            songs.push_back("Song " + std::to_string(i));
        list->Data->ReplaceAll(songs);
        Frame();
    }
    // Counts the content's children without asking whether they are visible, so spare rows count
    // too.
    int LiveRows() const {
        return static_cast<int>(scroll->content->gameObject()->transform()->children().size());
    }
    /// Top to bottom on screen.
    std::vector<std::string> VisibleTitles() {
        std::vector<UiElement> titles;
        for (const UiElement& e : CollectUiElements())
            if (e.visible && e.gameObject->name() == "Title")
                titles.push_back(e);
        // Reused rows need not be in item order in the hierarchy, so they are sorted by position.
        // Screen y grows upwards, so the largest y comes first.
        std::sort(titles.begin(), titles.end(), [](const UiElement& a, const UiElement& b) {
            return a.screenRect.y > b.screenRect.y;
        });
        std::vector<std::string> out;
        for (const UiElement& e : titles)
            out.push_back(static_cast<const Text*>(e.graphic)->text);
        return out;
    }
    ScrollRect* scroll = nullptr;
    SongAdapter* list = nullptr;
};

TEST_F(RecyclingListViewTest, OnlyTheRowsInViewExistAndAreReboundAsItScrolls) {
    // The content is as high as all 200 rows together, although only a few exist. The view is 400
    // high and so shows four whole rows, or parts of five.
    EXPECT_EQ(scroll->content->rect().height, 200 * 100);
    EXPECT_EQ(VisibleTitles(), (std::vector<std::string>{"Song 0", "Song 1", "Song 2", "Song 3"}));
    EXPECT_LE(LiveRows(), 6);
    EXPECT_EQ(list->GetHolder(0)->rectTransform->screenRect(), (engine::Rect{212, 1124, 600, 100}));

    // A drag of 250 units shows rows 2 to 6.
    Input::InjectTouchDown(0, At({0, 0}));
    Frame();
    // Scrolled by 250, the view covers content from 250 to 650: the lower half of row 2, rows 3 to
    // 5 and the upper half of row 6.
    Input::InjectTouchMove(0, At({0, 250}));
    Frame();
    Input::InjectTouchUp(0, At({0, 250}));
    Frame();
    EXPECT_EQ(VisibleTitles(),
              (std::vector<std::string>{"Song 2", "Song 3", "Song 4", "Song 5", "Song 6"}));

    // The targets jump far down, to the last item and back up, so no row in view can simply stay
    // in place between them.
    for (int target : {100, 199, 37}) {
        SCOPED_TRACE(target);
        list->ScrollTo(target);
        Frame();
        EXPECT_LE(LiveRows(), 6);
        EXPECT_NE(list->GetHolder(target), nullptr);
        EXPECT_EQ(static_cast<RowHolder*>(list->GetHolder(target))->title->text,
                  "Song " + std::to_string(target));
    }
    // After scrolling to item 37, item 0 is far out of view and its holder has gone to another
    // item.
    EXPECT_EQ(list->GetHolder(0), nullptr);
    EXPECT_LE(list->created, 8);  // rows are reused, not made per item

    // Replacing the items re-binds the rows in view.
    list->ScrollTo(0);
    // The list shrinks from 200 items to two, fewer than fill the view, so surplus rows must
    // disappear.
    list->Data->ReplaceAll({"Only A", "Only B"});
    Frame();
    EXPECT_EQ(VisibleTitles(), (std::vector<std::string>{"Only A", "Only B"}));
    EXPECT_EQ(scroll->content->rect().height, 200);
    list->Data->ReplaceAll({});
    Frame();
    EXPECT_TRUE(VisibleTitles().empty());
    list->ScrollTo(5);  // nothing to scroll to: no fault
}

}  // namespace engine::test
