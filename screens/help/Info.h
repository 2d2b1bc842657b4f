#pragma once
// The help screen: one page at a time of the rules, the news or the questions, plus outside
// links and a mail to support.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/widgets/Text.h"

class Info : public engine::ComponentOf<Info> {
public:
    enum class InfoText { Rules = 0, WhatsNew = 1, FAQ = 2 };

    std::vector<std::string> links;
    engine::Ref<engine::Text> fullInfoText;
    engine::Ref<engine::Text> pageTitle;  // names the text on show
    std::string rulesString = RulesText();
    std::string whatsNewString = WhatsNewText();
    std::string faqString = FaqText();

    // Shows that text on the info page; an unknown id keeps the page's text as it was.
    void OpenInfo(int infoTextId);
    void OpenLink(int id);
    void SendMail();

    static std::string RulesText();
    static std::string WhatsNewText();
    static std::string FaqText();

    void RemapRefs(const engine::CloneMap& map) override;
};
