#include "kelMessage.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(TkelMessage, rtl::TObject)
RTL_IMPLEMENT_CLASS(TkelQNMessage, TkelMessage)
RTL_IMPLEMENT_CLASS(TkelIFMessage, TkelMessage)
RTL_IMPLEMENT_CLASS(TkelDGMessage, TkelMessage)
RTL_IMPLEMENT_CLASS(TkelWAMessage, TkelMessage)
RTL_IMPLEMENT_CLASS(TkelERMessage, TkelMessage)
RTL_IMPLEMENT_CLASS(TkelFEMessage, TkelMessage)

TkelMessage::TkelMessage(std::string Origin, int32_t Code, std::string Text, std::string Caption)
    : FOrigin(std::move(Origin)), FCode(Code), FCaption(std::move(Caption)), FText(std::move(Text))
{
}

TkelQNMessage::TkelQNMessage(std::string Origin, int32_t Code, std::string Text, std::string Caption,
                             TkelAnswer DefaultAnswer)
    : TkelMessage(std::move(Origin), Code, std::move(Text), std::move(Caption)), FDefaultAnswer(DefaultAnswer)
{
}

TkelMessageType TkelMessage::GetMessageType() const
{
    // Messages are typed on hot paths (every log asks whether it logs one):
    // the kind is worked out on the first call and kept.
    const int8_t known = FMessageType.load(std::memory_order_relaxed);
    if (known >= 0)
        return static_cast<TkelMessageType>(known);
    // The six kinds are siblings, so the first of them met on the way up the
    // class chain is the only one the class belongs to.
    const rtl::ClassInfo* kinds[] = {
        &TkelQNMessage::StaticClass(), &TkelIFMessage::StaticClass(), &TkelDGMessage::StaticClass(),
        &TkelWAMessage::StaticClass(), &TkelERMessage::StaticClass(), &TkelFEMessage::StaticClass(),
    };
    TkelMessageType type = mtkNone;
    for (const rtl::ClassInfo* cls = &ClassType(); cls && type == mtkNone; cls = cls->Parent())
        for (TkelMessageType i = 0; i < 6; ++i)
            if (cls == kinds[i])
                type = static_cast<TkelMessageType>(i + 1);
    FMessageType.store(static_cast<int8_t>(type), std::memory_order_relaxed);
    return type;
}

const char* MessageTypeName(TkelMessageType MessageType)
{
    switch (MessageType) {
    case mtkQuestion: return "Question";
    case mtkInformation: return "Information";
    case mtkDebug: return "Debug";
    case mtkWarning: return "Warning";
    case mtkError: return "Error";
    case mtkFatalError: return "Fatal error";
    default: return "Message";
    }
}
