// The complex types of the wage declaration (Loonaangifte 2007/01): the
// element groups of the message, each owning its child elements as published
// object properties, in schema order.
//
// One element table (the BD_ELEMENTS_* lists below: property, class,
// required) drives every complex type: its properties and their order (and
// so the serialised form), its field set with the required flags, its
// validation, its comparison and its output tree. The behaviour lives once,
// in TBDComplexType and TBDListDataType; a concrete type only names its
// elements. The choice rules are a second table, in the .cpp.
#pragma once

#include "kelItem.h"
#include "kelList.h"
#include "un_WageDeclarationSimpleTypesNL.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TWageDeclarationTreeItem;

// A field of a complex type: named after its element (the property's name
// when the document holds no element for it).
class TBDFieldItem : public TkelStringItem {
    RTL_DECLARE_CLASS(TBDFieldItem)
public:
    TBDFieldItem() = default;
    TBDFieldItem(TBDDataType* DataType, const std::string& PropertyName, bool Required);

    // Not owned; nil when the document holds no element.
    TBDDataType* GetDataType() const { return FDataType; }
    bool GetRequired() const { return FRequired; }

private:
    TBDDataType* FDataType = nullptr;
    bool FRequired = false;
};

class TBDFieldSet : public TkelList {
    RTL_DECLARE_CLASS(TBDFieldSet)
public:
    TBDFieldSet();
    TBDFieldItem* Field(int32_t Index) const;
};

class TBDValidationError : public TkelStringItem {
    RTL_DECLARE_CLASS(TBDValidationError)
public:
    using TkelStringItem::TkelStringItem;
};

class TBDValidationErrorList : public TkelList {
    RTL_DECLARE_CLASS(TBDValidationErrorList)
public:
    TBDValidationErrorList();
    void AddText(const std::string& Text);
    // Appends the texts of Other, in order.
    void AddAll(const TBDValidationErrorList* Other);
    std::vector<std::string> Texts() const;
};

class TBDComplexType : public TBDDataType {
    RTL_DECLARE_CLASS(TBDComplexType)
public:
    TBDComplexType() = default;
    ~TBDComplexType() override;
    // Frees every child element.
    void BeforeDestruction() override;

    // Nil before the object was read (CreateStructures, DefineFields).
    TBDFieldSet* GetFields() const { return FFields; }
    // The findings of the last IsValid.
    TBDValidationErrorList* GetValidationErrors() const { return FValidationErrors; }
    // The child element of the published property Name; nil when none.
    TBDDataType* Element(const std::string& PropertyName) const;

    // One of the fields' elements is assigned.
    bool IsAssigned() const override;
    // Fills ValidationErrors; never raises.
    bool IsValid() override;
    // Also a complex type with as many fields, equal position by position.
    bool IsEqual(TBDDataType* Other) override;
    // String "ElementName", CreateStructures, the published properties (each
    // child an object property), DefineFields.
    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    // String "ElementName", the published properties in declaration order.
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;

    // Appends the assigned elements under ParentItem, in field order.
    virtual void BuildTree(TWageDeclarationTreeItem* ParentItem);
    virtual void CreateStructures();
    // Appends a field per element, the base's first (none here).
    virtual void DefineFields() {}

protected:
    void AddField(TBDDataType* DataType, const char* PropertyName, bool Required);
    // Replaces a child element, freeing the old one.
    template <class T>
    static void ReplaceElement(T*& Slot, T* Value)
    {
        T* old = Slot;
        Slot = Value;
        if (old && old != Value)
            FreeElement(old);
    }
    static void FreeElement(TBDDataType* Element);
    // Adds the output tree item of Element under ParentItem, when assigned.
    static void BuildElement(TWageDeclarationTreeItem* ParentItem, TBDDataType* Element);

private:
    TBDFieldSet* FFields = nullptr;
    TBDValidationErrorList* FValidationErrors = nullptr;
};

// A repeated element: its items are the occurrences, each held by an item of
// Items (Required true) and owned by the list.
class TBDListDataType : public TBDComplexType {
    RTL_DECLARE_CLASS(TBDListDataType)
public:
    TBDListDataType() = default;
    ~TBDListDataType() override;
    void BeforeDestruction() override;

    TkelList* GetItems() const { return FItems; }
    int32_t Count() const;
    TBDDataType* Item(int32_t Index) const;
    int32_t GetMinOccurs() const { return FMinOccurs; }
    int32_t GetMaxOccurs() const { return FMaxOccurs; }
    // The class name, which names the serialised item list.
    std::string ListName() const { return ClassName(); }

    bool IsAssigned() const override { return Count() > 0; }
    bool IsValid() override;
    bool IsEqual(TBDDataType* Other) override;
    // ... then Integer "MinOccurs", Integer "MaxOccurs" and the list ListName
    // of the items' elements.
    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;
    // The items become consecutive children of ParentItem.
    void BuildTree(TWageDeclarationTreeItem* ParentItem) override;
    void CreateStructures() override;

private:
    TkelList* FItems = nullptr;
    int32_t FMinOccurs = 0;
    int32_t FMaxOccurs = 0;
};

// ---------------------------------------------------------------- the element table

// Each complex type's elements in schema order: property, class, required.
#define BD_ELEMENTS_TBDAdresBinnenlandType(E)                                                                \
    E(Strt, TBDStrt, true) E(HuisNr, TBDHuisNr, false) E(HuisNrToev, TBDHuisNrToev, false)                 \
    E(LocOms, TBDLocOms, false) E(Pc, TBDPc, true) E(Woonpl, TBDWoonpl, true)
#define BD_ELEMENTS_TBDAdresBuitenlandType(E)                                                                \
    E(Strt, TBDStrt, true) E(HuisNr, TBDHuisNrBtl, false) E(LocOms, TBDLocOms, false) E(Pc, TBDPcBtl, false) \
    E(Woonpl, TBDWoonpl, true) E(Reg, TBDReg, false) E(LandCd, TBDLandCd, true)
#define BD_ELEMENTS_TBDBerichtType(E)                                                                        \
    E(IdBer, TBDIdBer, true) E(DatTdAanm, TBDDateTime, true) E(ContPers, TBDContPers, true)                 \
    E(VolgNr, TBDVolgNr, true) E(TelNr, TBDTelNr, true) E(Appl, TBDAppl, true)
#define BD_ELEMENTS_TBDWgf(E)                                                                                \
    E(Sect, TBDSect, true) E(RisGrp, TBDRisGrp, true) E(PrLnWgf, TBDBedrag9, true) E(PrWgf, TBDBedrag10, true) \
    E(PrLnWgf1, TBDBedrag9, true) E(PrWgf1, TBDBedrag10, true) E(PkAgh, TBDBedrag10, true)                 \
    E(PkNwArbvOudWn, TBDBedrag10, true) E(PkInDnstOudWn, TBDBedrag10, true)
#define BD_ELEMENTS_TBDCollectieveAangifteType(E)                                                            \
    E(TotLnLbPh, TBDBedrag10, true) E(TotLnSV, TBDBedrag10, true) E(PrLnUFO, TBDBedrag9, true)              \
    E(TotWghZvw, TBDBedrag9, false) E(IngLbPh, TBDBedrag10, true) E(EHPubUitk, TBDBedrag9, false)           \
    E(EHLnBestKar, TBDBedrag9, false) E(EhOvsFrfWrkkstrg, TBDBedrag9, false) E(PsehHgLn, TBDBedrag9, false) \
    E(EHLnNat, TBDBedrag9, false) E(EHFeest, TBDBedrag9, false) E(EHBmVerg, TBDBedrag9, false)              \
    E(EHGebrAuto, TBDBedrag9, false) E(EHVUT, TBDBedrag9, false) E(AVArboNP, TBDBedrag9, false)             \
    E(AVZeev, TBDBedrag9, false) E(AVOnd, TBDBedrag9, false) E(VrlAVSO, TBDBedrag9, false)                  \
    E(PrWAOAof, TBDBedrag10, false) E(TotPrWgaWhk, TBDBedrag10, false) E(PrAWF, TBDBedrag10, false)         \
    E(WgfList, TBDWgfList, false) E(PrUFO, TBDBedrag10, false) E(IngBijdrZvw, TBDBedrag10, true)            \
    E(AGHKort, TBDBedrag10, false) E(TotTeBet, TBDBedrag10, true)
#define BD_ELEMENTS_TBDSaldoCorrectiesVoorgaandTijdvakType(E)                                                \
    E(DatAanvTv, TBDDate, true) E(DatEindTv, TBDDate, true) E(Saldo, TBDBedrag10, true)
#define BD_ELEMENTS_TBDCollectieveAangifteTijdvakAangifteType(E)                                             \
    E(SaldoCorrectiesVoorgaandTijdVakList, TBDSaldoCorrectiesVoorgaandTijdvakTypeList, false)               \
    E(TotGen, TBDBedrag10, true)
#define BD_ELEMENTS_TBDInkomstenperiodeCorrectieType(E)                                                      \
    E(DatAanv, TBDDate, true) E(SrtIV, TBDCdSrtIV, false) E(CdAard, TBDCdAard, false)                       \
    E(CdInvlVpl, TBDCdInvlVzp, false) E(CdBepTd, TBDCdBepTd, false) E(FsIndFZ, TBDFsIndFZ, false)           \
    E(CAO, TBDCdCAO, false) E(CdAGH, TBDCdAGH, false) E(IndLhKort, TBDIndicatie, false)                     \
    E(CdRdnGnBijt, TBDCdRdnGnBijt, false) E(LbTab, TBDLbTab, false) E(IndWAO, TBDIndicatie, false)          \
    E(IndWW, TBDIndicatie, false) E(IndZW, TBDIndicatie, false) E(CdZvw, TBDCdZvw, false)                   \
    E(IndVakBn, TBDIndicatie, false) E(IndSA71, TBDIndicatie, false) E(IndSA72, TBDIndicatie, false)        \
    E(IndSA43, TBDIndicatie, false) E(IndSA03, TBDIndicatie, false) E(CsIncInkVerm, TBDCdIncInkVerm, false)
#define BD_ELEMENTS_TBDInkomstenperiodeInitieelType(E)                                                       \
    E(DatAanv, TBDDate, true) E(SrtIV, TBDCdSrtIV, true) E(CdAard, TBDCdAard, false)                        \
    E(CdInvlVpl, TBDCdInvlVzp, false) E(CdBepTd, TBDCdBepTd, false) E(FsIndFZ, TBDFsIndFZ, false)           \
    E(CAO, TBDCdCAO, false) E(CdAGH, TBDCdAGH, false) E(IndLhKort, TBDIndicatie, true)                      \
    E(CdRdnGnBijt, TBDCdRdnGnBijt, false) E(LbTab, TBDLbTab, true) E(IndWAO, TBDIndicatie, true)            \
    E(IndWW, TBDIndicatie, true) E(IndZW, TBDIndicatie, true) E(CdZvw, TBDCdZvw, true)                      \
    E(IndVakBn, TBDIndicatie, false) E(IndSA71, TBDIndicatie, false) E(IndSA72, TBDIndicatie, false)        \
    E(IndSA43, TBDIndicatie, false) E(IndSA03, TBDIndicatie, false) E(CsIncInkVerm, TBDCdIncInkVerm, false)
#define BD_ELEMENTS_TBDInkomstenverhoudingIntrekkingType(E)                                                  \
    E(PersNr, TBDPersNr, false) E(SofiNr, TBDSofiNr, false) E(AanIV, TBDAandIV, true)
#define BD_ELEMENTS_TBDInkomstenverhoudingType(E)                                                            \
    E(NumIV, TBDNumIV, true) E(AandIV, TBDAandIV, true) E(DatAanv, TBDDate, false) E(DatEind, TBDDate, false) \
    E(RdnEindFlx, TBDRdnEindFlx, false) E(PersNr, TBDPersNr, false)
#define BD_ELEMENTS_TBDSectorRisicogroepType(E)                                                              \
    E(DatAanv, TBDDate, true) E(DatEind, TBDDate, false) E(Sect, TBDSect, true) E(RisGrp, TBDRisGrp, true)
#define BD_ELEMENTS_TBDNatuurlijkPersoonType(E)                                                              \
    E(SofiNr, TBDSofiNr, false) E(Voorl, TBDVoorl, false) E(Voorv, TBDVoorv, false)                         \
    E(SignNm, TBDSignNm, false) E(Gebdat, TBDDate, false) E(Nat, TBDNatio, false) E(Gesl, TBDGesl, false)
#define BD_ELEMENTS_TBDNatuurlijkPersoonMetAdresType(E)                                                      \
    E(AdresBinnenland, TBDAdresBinnenlandType, false) E(AdresBuitenland, TBDAdresBuitenlandType, false)
#define BD_ELEMENTS_TBDWerknemergegevensType(E)                                                              \
    E(LnLbPh, TBDBedrag9_2, true) E(LnSV, TBDBedrag9_2, true) E(LnTabBB, TBDBedrag9_2, true)                \
    E(VakBsl, TBDBedrag9_2, true) E(OpgRchtVakBsl, TBDBedrag9_2, true) E(ExtrSal, TBDBedrag9_2, true)       \
    E(OpgRchtExtrSal, TBDBedrag9_2, true) E(LnInGld, TBDBedrag9_2, true) E(WrdLn, TBDBedrag9_2, true)       \
    E(LnOwrk, TBDBedrag9_2, true) E(VerstrAanv, TBDBedrag9_2, true) E(IngLbPh, TBDBedrag9_2, true)          \
    E(PrWAOAof, TBDBedrag9_2, true) E(PrWgaWhk, TBDBedrag9_2, true) E(PrAWF, TBDBedrag9_2, false)           \
    E(PrWgf, TBDBedrag9_2, false) E(PrUFO, TBDBedrag9_2, false) E(BijdrZvw, TBDBedrag9_2, true)             \
    E(WghZvw, TBDBedrag9_2, true) E(WrdPrGebrAut, TBDBedrag9_2, true) E(WrknBijdrAut, TBDBedrag9_2, true)   \
    E(WgBijdrKO, TBDBedrag9_2, true) E(LvLpReg, TBDBedrag9_2, true) E(LvLpRegToeg, TBDBedrag9_2, true)      \
    E(Reisk, TBDBedrag9_2, true) E(VerrArbKrt, TBDBedrag9_2, true) E(AantSV, TBDAantDG, true)               \
    E(AantVerlU, TBDAantU, true) E(BedrZdAftr, TBDBedrag9_2, false) E(BedrAlInWWB, TBDBedrag9_2, false)     \
    E(BedrRchtAl, TBDBedrag9_2, false)
#define BD_ELEMENTS_TBDInkomstenverhoudingCorrectieType(E)                                                   \
    E(SofiNr, TBDSofiNr, false) E(NatuurlijkPersoon, TBDNatuurlijkPersoonType, false)                       \
    E(InkomstenperiodeList, TBDInkomstenperiodeCorrectieTypeList, false)                                     \
    E(SectorRisicogroepList, TBDSectorRisicogroepTypeList, false)                                            \
    E(Werknemergegevens, TBDWerknemergegevensType, false)
#define BD_ELEMENTS_TBDInkomstenverhoudingInitieelType(E)                                                    \
    E(NatuurlijkPersoon, TBDNatuurlijkPersoonMetAdresType, true)                                             \
    E(InkomstenperiodeList, TBDInkomstenperiodeInitieelTypeList, true)                                       \
    E(SectorRisicogroepList, TBDSectorRisicogroepTypeList, false)                                            \
    E(Werknemergegevens, TBDWerknemergegevensType, true)
#define BD_ELEMENTS_TBDVolledigeAangifteType(E)                                                              \
    E(CollectieveAangifte, TBDCollectieveAangifteTijdvakAangifteType, true)                                  \
    E(InkomstenverhoudingInitieelList, TBDInkomstenverhoudingInitieelTypeList, false)
#define BD_ELEMENTS_TBDAanvullendeAangifteType(E)                                                            \
    E(CollectieveAangifte, TBDCollectieveAangifteTijdvakAangifteType, true)                                  \
    E(InkomstenverhoudingInitieelList, TBDInkomstenverhoudingInitieelTypeList, false)                        \
    E(InkomstenverhoudingIntrekkingList, TBDInkomstenverhoudingIntrekkingTypeList, false)                    \
    E(InkomstenverhoudingCorrectieList, TBDInkomstenverhoudingCorrectieTypeList, false)
#define BD_ELEMENTS_TBDTijdvakAangifteType(E)                                                                \
    E(DatAanvTv, TBDDate, true) E(DatEindTv, TBDDate, true)                                                 \
    E(VolledigeAangifte, TBDVolledigeAangifteType, false) E(AanvullendeAangifte, TBDAanvullendeAangifteType, false)
#define BD_ELEMENTS_TBDTijdvakCorrectieType(E)                                                               \
    E(DatAanvTv, TBDDate, true) E(DatEindTv, TBDDate, true)                                                 \
    E(CollectieveAangifte, TBDCollectieveAangifteType, true)                                                 \
    E(InkomstenverhoudingInitieelList, TBDInkomstenverhoudingInitieelTypeList, false)                        \
    E(InkomstenverhoudingIntrekkingList, TBDInkomstenverhoudingIntrekkingTypeList, false)                    \
    E(InkomstenverhoudingCorrectieList, TBDInkomstenverhoudingCorrectieTypeList, false)
#define BD_ELEMENTS_TBDAdministratieveEenheid(E)                                                             \
    E(LhNr, TBDSubNr, true) E(NmIP, TBDNmIP, true) E(TijdvakAangifte, TBDTijdvakAangifteType, false)        \
    E(TijdvakCorrectieList, TBDTijdvakCorrectieTypeList, false)
#define BD_ELEMENTS_TBDLoonaangifte(E)                                                                       \
    E(Bericht, TBDBerichtType, true) E(AdministratieveEenheid, TBDAdministratieveEenheid, true)

// The concrete complex types (class, base), a base before its descendants.
// TBDLoonaangifte, the root, is declared below with two properties more.
#define BD_COMPLEX_TYPES(T)                                                              \
    T(TBDAdresBinnenlandType, TBDComplexType)                                            \
    T(TBDAdresBuitenlandType, TBDComplexType)                                            \
    T(TBDBerichtType, TBDComplexType)                                                    \
    T(TBDWgf, TBDComplexType)                                                            \
    T(TBDCollectieveAangifteType, TBDComplexType)                                        \
    T(TBDSaldoCorrectiesVoorgaandTijdvakType, TBDComplexType)                            \
    T(TBDCollectieveAangifteTijdvakAangifteType, TBDCollectieveAangifteType)             \
    T(TBDInkomstenperiodeCorrectieType, TBDComplexType)                                  \
    T(TBDInkomstenperiodeInitieelType, TBDComplexType)                                   \
    T(TBDInkomstenverhoudingIntrekkingType, TBDComplexType)                              \
    T(TBDInkomstenverhoudingType, TBDComplexType)                                        \
    T(TBDSectorRisicogroepType, TBDComplexType)                                          \
    T(TBDNatuurlijkPersoonType, TBDComplexType)                                          \
    T(TBDNatuurlijkPersoonMetAdresType, TBDNatuurlijkPersoonType)                        \
    T(TBDWerknemergegevensType, TBDComplexType)                                          \
    T(TBDInkomstenverhoudingCorrectieType, TBDInkomstenverhoudingType)                   \
    T(TBDInkomstenverhoudingInitieelType, TBDInkomstenverhoudingType)                    \
    T(TBDVolledigeAangifteType, TBDComplexType)                                          \
    T(TBDAanvullendeAangifteType, TBDComplexType)                                        \
    T(TBDTijdvakAangifteType, TBDComplexType)                                            \
    T(TBDTijdvakCorrectieType, TBDComplexType)                                           \
    T(TBDAdministratieveEenheid, TBDComplexType)

// The list types; each holds items of the type its name gives.
#define BD_LIST_TYPES(L)                           \
    L(TBDWgfList)                                  \
    L(TBDSaldoCorrectiesVoorgaandTijdvakTypeList)  \
    L(TBDInkomstenperiodeCorrectieTypeList)        \
    L(TBDInkomstenperiodeInitieelTypeList)         \
    L(TBDInkomstenverhoudingIntrekkingTypeList)    \
    L(TBDSectorRisicogroepTypeList)                \
    L(TBDInkomstenverhoudingCorrectieTypeList)     \
    L(TBDInkomstenverhoudingInitieelTypeList)      \
    L(TBDTijdvakCorrectieTypeList)

// ---------------------------------------------------------------- the classes it makes

#define BD_FORWARD_COMPLEX_TYPE(Cls, ...) class Cls;
BD_COMPLEX_TYPES(BD_FORWARD_COMPLEX_TYPE)
BD_LIST_TYPES(BD_FORWARD_COMPLEX_TYPE)
#undef BD_FORWARD_COMPLEX_TYPE

// Get<Property> and Set<Property> (which frees the element it replaces) of an
// element, and its slot. An element's class is declared before the types
// that hold it.
#define BD_ELEMENT_ACCESSORS(Prop, Type, Required)                 \
    Type* Get##Prop() const { return F##Prop; }                    \
    void Set##Prop(Type* Value) { ReplaceElement(F##Prop, Value); }
#define BD_ELEMENT_SLOT(Prop, Type, Required) Type* F##Prop = nullptr;

#define BD_DECLARE_LIST_TYPE(Cls)           \
    class Cls final : public TBDListDataType { \
        RTL_DECLARE_CLASS(Cls)              \
    public:                                 \
        Cls() = default;                    \
    };
BD_LIST_TYPES(BD_DECLARE_LIST_TYPE)
#undef BD_DECLARE_LIST_TYPE

#define BD_DECLARE_COMPLEX_TYPE(Cls, Base)              \
    class Cls : public Base {                           \
        RTL_DECLARE_CLASS(Cls)                          \
    public:                                             \
        Cls() = default;                                \
        BD_ELEMENTS_##Cls(BD_ELEMENT_ACCESSORS)         \
        void DefineFields() override;                   \
                                                        \
    private:                                            \
        BD_ELEMENTS_##Cls(BD_ELEMENT_SLOT)              \
    };
BD_COMPLEX_TYPES(BD_DECLARE_COMPLEX_TYPE)
#undef BD_DECLARE_COMPLEX_TYPE

// The root element. Publishes, after its elements, Version ("1.0") and
// XMLNameSpace (DefaultNamespace), which a document may store its own of.
class TBDLoonaangifte : public TBDComplexType {
    RTL_DECLARE_CLASS(TBDLoonaangifte)
public:
    // The namespace of the declarations this binding writes: the schema's
    // published URI is not part of the binding, so the project names its own.
    static constexpr const char* DefaultNamespace = "urn:vantrel:loonaangifte:2007-01";

    TBDLoonaangifte() = default;
    BD_ELEMENTS_TBDLoonaangifte(BD_ELEMENT_ACCESSORS)
    const std::string& GetVersion() const { return FVersion; }
    void SetVersion(const std::string& Value) { FVersion = Value; }
    const std::string& GetXMLNameSpace() const { return FXMLNameSpace; }
    void SetXMLNameSpace(const std::string& Value) { FXMLNameSpace = Value; }

    // Also the defaults of Version and XMLNameSpace.
    void CreateStructures() override;
    void DefineFields() override;

private:
    BD_ELEMENTS_TBDLoonaangifte(BD_ELEMENT_SLOT)
    std::string FVersion;
    std::string FXMLNameSpace;
};

// The 35 classes to register: TBDComplexType, TBDListDataType, TBDFieldItem,
// the 23 complex types and the 9 list types.
std::span<const rtl::ClassInfo* const> WageDeclarationComplexTypeClasses();
