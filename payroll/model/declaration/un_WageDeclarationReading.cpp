#include "un_WageDeclarationReading.h"

#include "Object.h"
#include "kelSerialization.h"

#include <functional>

namespace {

// The reader's record of the objects one read makes, which the reader keeps
// for the readers of containers it is extended with. Reached through
// pointers to its members named by a class derived from the reader, which
// is how C++ grants a derived class access to them; no object of this class
// is ever made.
struct ReaderRecord : TkelUniformSerializationReader {
    static size_t Mark(TkelUniformSerializationReader* Reader) { return (Reader->*&ReaderRecord::CreationMark)(); }
    static bool Fresh(TkelUniformSerializationReader* Reader, size_t Mark, rtl::TObject* Obj)
    {
        return (Reader->*&ReaderRecord::IsFresh)(Mark, Obj);
    }
    static void Discard(TkelUniformSerializationReader* Reader, size_t Mark)
    {
        (Reader->*&ReaderRecord::DiscardFresh)(Mark);
    }
};

rtl::TObject* Take(TkelUniformSerializationReader* Reader, const std::string& Name, const rtl::ClassInfo& Cls,
                   bool Shared, const std::function<rtl::TObject*()>& Read)
{
    const size_t mark = ReaderRecord::Mark(Reader);
    rtl::TObject* obj = Read();
    if (!obj)
        return nullptr;
    const bool fresh = ReaderRecord::Fresh(Reader, mark, obj);
    if (!obj->InheritsFrom(Cls)) {
        Reader->LogMsg(3528, "CustomReadObject", {obj->ClassName(), Name, Cls.Name()});
    } else if (!fresh && !Shared) {
        // 3537 marks the read as failed, as damage does.
        Reader->LogMsg(3537, "CustomReadObject", {obj->ClassName(), Name + " (an object held elsewhere)"});
    } else {
        return obj;
    }
    if (fresh)
        ReaderRecord::Discard(Reader, mark);
    return nullptr;
}

}  // namespace

namespace bdreading {

rtl::TObject* ReadProperty(TkelUniformSerializationReader* Reader, const std::string& Name, const rtl::ClassInfo& Cls,
                           bool Shared)
{
    return Take(Reader, Name, Cls, Shared, [&] { return Reader->ReadObjectProperty(Name); });
}

rtl::TObject* ReadElement(TkelUniformSerializationReader* Reader, const std::string& ListName,
                          const rtl::ClassInfo& Cls)
{
    bool nil = false;
    rtl::TObject* obj = Take(Reader, ListName, Cls, false, [&] {
        rtl::TObject* element = Reader->ReadObjectElement();
        nil = element == nullptr;
        return element;
    });
    if (nil)
        Reader->LogMsg(3537, "CustomReadObject", {"nil", ListName + " (an item without an element)"});
    return obj;
}

}  // namespace bdreading
