// A text field as the player types into it: text from the keyboard's input method at the caret,
// the editing keys, whole characters in every script, and the line held to its box.
#include "engine/widgets/TextField.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "tests/harness/Harness.h"

namespace {

using engine::Key;

struct Field {
    harness::Headless h;
    engine::TextField* field = nullptr;
    engine::Text* line = nullptr;
    std::vector<std::string> submitted, changes;

    Field() {
        engine::GameObject* box = engine::GameObject::Create("Box");
        line = engine::GameObject::Create("Line", box)->AddComponent<engine::Text>();
        field = box->AddComponent<engine::TextField>();
        field->textComponent = line;
        field->onSubmit += [this](const std::string& v) { submitted.push_back(v); };
        field->onChanged += [this](const std::string& v) { changes.push_back(v); };
        h.Frame();
    }
    void Type(const std::string& text) {
        h.engine().input().QueueText(text);
        h.Frame();
    }
    void Press(Key key) {
        h.engine().input().QueueKeyDown(key);
        h.Frame();
    }
};

TEST(TextField, TypesAtTheCaretAndEditsWholeCharactersInAnyScript) {
    Field f;
    f.Type("ignored");  // nothing takes the keyboard yet
    EXPECT_EQ(f.field->value(), "");
    EXPECT_FALSE(f.h.engine().input().textInput());
    f.field->Focus();
    EXPECT_TRUE(f.h.engine().input().textInput()) << "the backend is asked for text input";
    f.Type("Zo");
    f.Type("\xc3\xab");  // ë, two bytes
    f.Type(" 李");
    EXPECT_EQ(f.field->value(), "Zoë 李");
    EXPECT_EQ(f.field->caret(), 5u);
    f.Press(Key::Backspace);  // the whole wide letter, all three bytes
    f.Press(Key::Backspace);
    EXPECT_EQ(f.field->value(), "Zoë");
    f.Press(Key::Home);
    f.Press(Key::Delete);
    f.Press(Key::Right);
    f.Type("-");
    EXPECT_EQ(f.field->value(), "o-ë");
    f.Press(Key::End);
    f.Press(Key::Left);
    f.Type("\xe2\x80");  // a broken character never gets in
    f.Type("\tx\n");     // nor a tab or a line break
    EXPECT_EQ(f.field->value(), "o-xë");
    EXPECT_EQ(f.changes.back(), "o-xë");
    f.Press(Key::Enter);
    EXPECT_EQ(f.submitted, std::vector<std::string>{"o-xë"});

    // The caret shows in the line while the field has the keyboard, and goes with it.
    EXPECT_NE(f.line->text.find('|'), std::string::npos);
    f.field->Blur();
    f.h.Frame();
    EXPECT_EQ(f.line->text, "o-xë");
    EXPECT_FALSE(f.h.engine().input().textInput());
}

TEST(TextField, TheLineIsHeldToItsCharactersAndItsColumns) {
    Field f;
    f.field->maxChars = 6;
    f.field->maxColumns = 8;
    f.field->Focus();
    f.Type("abcdefgh");  // past the characters
    EXPECT_EQ(f.field->value(), "abcdef");
    f.field->SetValue("");
    f.Type("一二三四五");  // wide: two columns each
    EXPECT_EQ(f.field->value(), "一二三四");
    f.field->SetValue("");
    f.Type("e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81");  // an accent takes no column
    EXPECT_EQ(f.field->value(), "e\xcc\x81" "e\xcc\x81" "e\xcc\x81");  // but is a character
    EXPECT_EQ(engine::TextField::Columns(U"e\u0301\u674e"), 3u);
}

// While a field takes the keyboard the keys that play are the field's; a second field takes
// the keyboard from the first.
TEST(TextField, OneFieldTakesTheKeyboardAndTheGameKeysDoNotPlay) {
    Field f;
    engine::GameObject* other = engine::GameObject::Create("Other");
    auto* second = other->AddComponent<engine::TextField>();
    f.field->Focus();
    EXPECT_TRUE(engine::Input::IsTyping());
    second->Focus();
    EXPECT_FALSE(f.field->focused());
    f.Type("Q");
    EXPECT_EQ(second->value(), "Q");
    EXPECT_EQ(f.field->value(), "");
    other->SetActive(false);  // a field that goes lets the keyboard go
    EXPECT_FALSE(engine::Input::IsTyping());
}

}  // namespace
