#include "screens/help/Info.h"

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "data/Addresses.h"
#include "screens/hud/UI.h"

std::string Info::RulesText() {
    return "Turn the stock's top card with a tap (Space on a keyboard), then place it on one of "
           "the three lanes: drag it there or tap the lane (keys 1, 2 and 3).\n\n"
           "Each lane counts like blackjack: number cards at their value, J, Q and K 10, an Ace "
           "11, or 1 when 11 would take the lane over 21.\n\n"
           "Exactly 21 clears the lane for 400 points. Special hands pay more: five cards "
           "making 21 pay 1000, three Sevens pay 600.\n\n"
           "21s in a row build a streak: each one adds a bonus that grows with the streak.\n\n"
           "Over 21 the lane busts: its cards go, no points, and 10 seconds come off the "
           "clock.\n\n"
           "Stay (Q, W, E) closes a lane below 21 and banks its total; a lane of five cards "
           "banks 800.\n\n"
           "You have 180 seconds. The match ends when all 52 cards are placed, when the clock "
           "runs out, or when you press END. The final score is your points plus 10 for every "
           "second left on the clock, rounded up.";
}

std::string Info::WhatsNewText() {
    return "Play with the keyboard: Space turns a card, 1, 2 and 3 place it, Q, W and E stay "
           "a lane, Esc opens the menu.\n\n"
           "A four-colour deck in the settings: clubs green, diamonds blue, hearts red, spades "
           "black.\n\n"
           "Landscape tables that use the whole width, with bigger cards.\n\n"
           "Statistics and trophies for every match you finish: wins, streaks, and your ten "
           "best scores, times and step counts.\n\n"
           "A tutorial video in the settings.";
}

std::string Info::FaqText() {
    return "How do I start?\nTap the stock to turn a card, then drag it onto a lane or tap "
           "the lane.\n\n"
           "Why did my clock drop by 10 seconds?\nA lane went over 21 and busted.\n\n"
           "When should I Stay?\nWhen the next card would likely bust a lane: Stay banks its "
           "total and frees the lane.\n\n"
           "How is the final score made?\nYour points plus 10 for every second left.\n\n"
           "Where are my results?\nIn the menu: STATISTICS counts wins and streaks, TROPHIES "
           "keeps your ten best scores, times and steps.\n\n"
           "Can I change the table?\nIn SETTINGS: landscape, a left-hand table, a four-colour "
           "deck, the volumes.";
}

void Info::OpenInfo(int infoTextId) {
    struct Page {
        InfoText id;
        const std::string* text;
        const char* title;
    };
    const Page pages[] = {{InfoText::Rules, &rulesString, "HOW TO PLAY"},
                          {InfoText::WhatsNew, &whatsNewString, "WHAT'S NEW"},
                          {InfoText::FAQ, &faqString, "QUESTIONS"}};
    for (const Page& page : pages) {
        if (static_cast<int>(page.id) != infoTextId) continue;
        if (fullInfoText) fullInfoText->text = *page.text;
        if (pageTitle) pageTitle->text = page.title;
    }
    UI::ShowMenu(UI::Menu::InfoPage);
}

void Info::OpenLink(int id) {
    if (id < 0 || id >= static_cast<int>(links.size())) {
        engine::Log::Warning("Info: no link " + std::to_string(id));
        return;
    }
    engine::Engine::Current().backend().OpenURL(links[static_cast<size_t>(id)]);
}

void Info::SendMail() {
    engine::Engine::Current().backend().OpenURL(online::addresses::SupportMailLink("Cardivo"));
}

void Info::RemapRefs(const engine::CloneMap& map) {
    map.Remap(fullInfoText);
    map.Remap(pageTitle);
}
