// The complex and list types: required fields, choice rules, occurrence
// bounds, the order in which errors collect, and comparison; each declaration
// read from a small document.
#include "DeclarationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace decltest;

namespace {

using Children = std::map<std::string, Node>;

// These are EXPECT checks, not ASSERT checks: an unclean read or a missing object fails the test,
// but the read is still returned so the caller's own checks run.
TRead ReadNode(const Node& Root)
{
    TRead read = ReadText(Document(Root));
    EXPECT_TRUE(read.Clean);
    EXPECT_NE(read.Object.Get(), nullptr);
    return read;
}

// The texts IsValid leaves, with its verdict.
struct TVerdict {
    bool Valid;
    std::vector<std::string> Errors;

    // Counts exact matches only, which lets a test check that a message shows up once and is not
    // repeated.
    size_t CountOf(const std::string& Text) const { return std::count(Errors.begin(), Errors.end(), Text); }
};

// When the read produced no complex type, the verdict is invalid with "<not read>", so the case
// fails visibly instead of dereferencing null.
TVerdict Validate(const Node& Root)
{
    TRead read = ReadNode(Root);
    auto* type = read.As<TBDComplexType>();
    if (!type)
        return {false, {"<not read>"}};
    const bool valid = type->IsValid();
    return {valid, type->GetValidationErrors()->Texts()};
}

// ChoiceText("'A' and 'B'", "X") gives "Violation of choice constraint on the 'A' and 'B' fields
// of the 'X' element."
std::string ChoiceText(const std::string& Fields, const std::string& Element)
{
    return "Violation of choice constraint on the " + Fields + " fields of the '" + Element + "' element.";
}

// Every Wgf field is filled within its bounds (Sect 5 in 1..99, RisGrp 1 in 0..99), so a valid Wgf
// adds no errors of its own.
Node Wgf()
{
    Children c;
    for (const char* name : {"PrLnWgf", "PrLnWgf1"})
        c[name] = Range("TBDBedrag9", name, 100, -999999999, 999999999);
    for (const char* name : {"PrWgf", "PrWgf1", "PkAgh", "PkNwArbvOudWn", "PkInDnstOudWn"})
        c[name] = Bedrag10(name, 12);
    c["Sect"] = Range("TBDSect", "Sect", 5, 1, 99);
    c["RisGrp"] = Range("TBDRisGrp", "RisGrp", 1, 0, 99);
    return Complex(TBDWgf::StaticClass(), "Wgf", c);
}

// A collective declaration with its required amounts and Extra.
Node Collective(Children Extra, const rtl::ClassInfo& Cls = TBDCollectieveAangifteType::StaticClass())
{
    // emplace keeps entries already in Extra, so a caller can override a required amount. TotGen
    // is added for every class except the plain collective type.
    for (const char* name : {"TotLnLbPh", "TotLnSV", "IngLbPh", "IngBijdrZvw", "TotTeBet"})
        Extra.emplace(name, Bedrag10(name, 100));
    Extra.emplace("PrLnUFO", Range("TBDBedrag9", "PrLnUFO", 100, -999999999, 999999999));
    if (&Cls != &TBDCollectieveAangifteType::StaticClass())
        Extra.emplace("TotGen", Bedrag10("TotGen", 100));
    return Complex(Cls, "CollectieveAangifte", Extra);
}

// The collective declaration of a period.
Node PeriodCollective()
{
    return Collective({}, TBDCollectieveAangifteTijdvakAangifteType::StaticClass());
}

// Employee amounts: every required one, and Extra.
Node Employee(Children Extra)
{
    // Every property not in the optional list gets the amount 10.5, and the choice fields are left
    // for each case to set. AantSV and AantVerlU are then set with [], which replaces even a
    // caller's value.
    const std::vector<std::string> optional = {"PrAWF", "PrWgf", "PrUFO", "BedrZdAftr", "BedrAlInWWB", "BedrRchtAl"};
    for (const rtl::PropInfo* prop : TBDWerknemergegevensType::StaticClass().Properties())
        if (std::find(optional.begin(), optional.end(), prop->name) == optional.end())
            Extra.emplace(prop->name, Amount(prop->name, 10.5));
    Extra["AantSV"] = Range("TBDAantDG", "AantSV", 22, 0, 999);
    Extra["AantVerlU"] = Range("TBDAantU", "AantVerlU", 0, 0, 99999);
    return Complex(TBDWerknemergegevensType::StaticClass(), "Werknemergegevens", Extra);
}

Node Period(Children Extra)
{
    // The dates of January 2007 are added with emplace, so a caller's own dates would win.
    Extra.emplace("DatAanvTv", Day("DatAanvTv", 2007, 1, 1));
    Extra.emplace("DatEindTv", Day("DatEindTv", 2007, 1, 31));
    return Complex(TBDTijdvakAangifteType::StaticClass(), "TijdvakAangifte", Extra);
}

Node FullDeclaration()
{
    return Complex(TBDVolledigeAangifteType::StaticClass(), "VolledigeAangifte",
                   {{"CollectieveAangifte", PeriodCollective()}});
}

Node SupplementaryDeclaration()
{
    return Complex(TBDAanvullendeAangifteType::StaticClass(), "AanvullendeAangifte",
                   {{"CollectieveAangifte", PeriodCollective()}});
}

// The default number has 12 characters, matching LhNr's bounds of 12 to 12; a shorter number such
// as "123" breaks them.
Node Unit(Children Extra, const std::string& TaxNumber = "123456789L01")
{
    Extra.emplace("LhNr", Text("TBDSubNr", "LhNr", TaxNumber, 12, 12));
    Extra.emplace("NmIP", Text("TBDNmIP", "NmIP", "Bakkerij", 1, 200));
    return Complex(TBDAdministratieveEenheid::StaticClass(), "AdministratieveEenheid", Extra);
}

// A December 2006 correction holding the plain collective type, not the period one.
Node Correction()
{
    return Complex(TBDTijdvakCorrectieType::StaticClass(), "TijdvakCorrectie",
                   {{"DatAanvTv", Day("DatAanvTv", 2006, 12, 1)},
                    {"DatEindTv", Day("DatEindTv", 2006, 12, 31)},
                    {"CollectieveAangifte", Collective({})}});
}

// With 1234 the postal code is valid; the test passing 999 expects a format error on Pc.
Node Address(int32_t PostalDigits)
{
    return Complex(TBDAdresBinnenlandType::StaticClass(), "AdresBinnenland",
                   {{"Strt", Text("TBDStrt", "Strt", "Dorpsstraat", 1, 24)},
                    {"Pc", PostalCode("Pc", PostalDigits, "AB")},
                    {"Woonpl", Text("TBDWoonpl", "Woonpl", "Zaandam", 1, 24)}});
}

Node ForeignAddress()
{
    return Complex(TBDAdresBuitenlandType::StaticClass(), "AdresBuitenland",
                   {{"Strt", Text("TBDStrt", "Strt", "Rue Haute", 1, 24)},
                    {"Woonpl", Text("TBDWoonpl", "Woonpl", "Bruxelles", 1, 24)},
                    {"LandCd", Text("TBDLandCd", "LandCd", "BE", 2, 2)}});
}

Node Sofi()
{
    return Range("TBDSofiNr", "SofiNr", 123456782, 1, 999999999);
}

Node PersNr()
{
    return Text("TBDPersNr", "PersNr", "P-17", 1, 15);
}

Node Withdrawal(Children Extra)
{
    Extra.emplace("AanIV", Text("TBDAandIV", "AanIV", "0001", 1, 20));
    return Complex(TBDInkomstenverhoudingIntrekkingType::StaticClass(), "InkomstenverhoudingIntrekking", Extra);
}

}  // namespace

// An empty Violation means the rule holds and the declaration must be valid. Otherwise the last
// error text must be the choice message naming those fields.
TEST(ComplexTypes, ChoiceRules)
{
    const std::string collective = "'PrAWF', 'Wgf' list, and 'PrUFO'";
    const std::string employee = "{'PrAWF', 'PrWGF'} sequence, and 'PrUFO'";
    const std::string period = "'VolledigeAangifte' and 'AanvullendeAangifte'";
    const Node wgfList = List(TBDWgfList::StaticClass(), 1, 20, {Wgf()}, "Wgf");
    const Node awf = Bedrag10("PrAWF", 5);
    const Node ufo = Bedrag10("PrUFO", 5);
    struct Case {
        const char* Name;
        Node Root;
        std::string Violation;  // empty: the rule holds
    };
    // Note "PrUFO 0 alone": a zero PrUFO counts as not given, so the employee rule fails just as
    // with none at all. Giving both PrAWF and PrUFO fails for the plain and the period collective
    // alike.
    const Case cases[] = {
        {"collective: none of them", Collective({}), ""},
        {"collective: PrAWF alone", Collective({{"PrAWF", awf}}), collective},
        {"collective: PrAWF and a Wgf", Collective({{"PrAWF", awf}, {"WgfList", wgfList}}), ""},
        {"collective: PrUFO alone", Collective({{"PrUFO", ufo}}), ""},
        {"collective: PrUFO and PrAWF", Collective({{"PrUFO", ufo}, {"PrAWF", awf}}), collective},
        {"collective of a period: PrAWF alone",
         Collective({{"PrAWF", awf}}, TBDCollectieveAangifteTijdvakAangifteType::StaticClass()), collective},
        {"employee: none of them", Employee({}), employee},
        {"employee: PrUFO 0 alone", Employee({{"PrUFO", Amount("PrUFO", 0)}}), employee},
        {"employee: PrUFO alone", Employee({{"PrUFO", Amount("PrUFO", 12.5)}}), ""},
        {"employee: PrAWF and PrWgf", Employee({{"PrAWF", Amount("PrAWF", 1)}, {"PrWgf", Amount("PrWgf", 1)}}), ""},
        {"employee: PrAWF, PrWgf and PrUFO",
         Employee({{"PrAWF", Amount("PrAWF", 1)}, {"PrWgf", Amount("PrWgf", 1)}, {"PrUFO", Amount("PrUFO", 1)}}),
         employee},
        {"period: both", Period({{"VolledigeAangifte", FullDeclaration()}, {"AanvullendeAangifte", SupplementaryDeclaration()}}),
         period},
        {"period: neither", Period({}), period},
        {"period: a full one", Period({{"VolledigeAangifte", FullDeclaration()}}), ""},
        {"withdrawal: both numbers", Withdrawal({{"PersNr", PersNr()}, {"SofiNr", Sofi()}}), "'PersNr', and 'SofiNr'"},
        {"withdrawal: neither", Withdrawal({}), "'PersNr', and 'SofiNr'"},
        {"withdrawal: a sofi number", Withdrawal({{"SofiNr", Sofi()}}), ""},
        {"correction: sofi number and person",
         Complex(TBDInkomstenverhoudingCorrectieType::StaticClass(), "InkomstenverhoudingCorrectie",
                 {{"NumIV", Range("TBDNumIV", "NumIV", 1, 1, 99999)},
                  {"AandIV", Text("TBDAandIV", "AandIV", "0001", 1, 20)},
                  {"SofiNr", Sofi()},
                  {"NatuurlijkPersoon",
                   Complex(TBDNatuurlijkPersoonType::StaticClass(), "NatuurlijkPersoon", {{"SofiNr", Sofi()}})}}),
         "'SofiNr' and 'NatuurlijkPersoon'"},
        {"person: two addresses",
         Complex(TBDNatuurlijkPersoonMetAdresType::StaticClass(), "NatuurlijkPersoon",
                 {{"AdresBinnenland", Address(1234)}, {"AdresBuitenland", ForeignAddress()}}),
         "'Binnenland' and 'Buitenland'"},
        {"person: one address",
         Complex(TBDNatuurlijkPersoonMetAdresType::StaticClass(), "NatuurlijkPersoon",
                 {{"AdresBuitenland", ForeignAddress()}}),
         ""},
    };
    for (const Case& c : cases) {
        // Each failure is labelled with the case name, since all cases share one test.
        SCOPED_TRACE(c.Name);
        const TVerdict verdict = Validate(c.Root);
        // For a valid case the error texts are printed, so an unexpected rejection shows its
        // reasons.
        if (c.Violation.empty()) {
            EXPECT_TRUE(verdict.Valid) << ::testing::PrintToString(verdict.Errors);
            continue;
        }
        EXPECT_FALSE(verdict.Valid);
        // ASSERT inside the loop returns from the whole test, so the cases after an empty error
        // list are not checked.
        ASSERT_FALSE(verdict.Errors.empty());
        // Only the last text is checked, and only as a substring, so any errors before it do not
        // matter here.
        EXPECT_NE(verdict.Errors.back().find("Violation of choice constraint on the " + c.Violation + " fields of"),
                  std::string::npos)
            << verdict.Errors.back();
    }
}

// A unit with neither a period nor a correction list gets just the choice message, with no
// required-field messages beside it.
TEST(ComplexTypes, AUnitWithoutPeriodGetsOneChoiceMessageOnly)
{
    const TVerdict neither = Validate(Unit({}));
    EXPECT_FALSE(neither.Valid);
    EXPECT_EQ(neither.Errors, std::vector<std::string>{ChoiceText("'TijdvakAangifte', 'TijdvakCorrectie' list",
                                                                  "AdministratieveEenheid")});

    // Wrong fields and a rule that holds: no choice message.
    const TVerdict wrongNumber = Validate(
        Unit({{"TijdvakCorrectieList", List(TBDTijdvakCorrectieTypeList::StaticClass(), 1, 9, {Correction()}, "TijdvakCorrectie")}},
             "123"));
    // The correction list satisfies the choice, and the 3-character number breaks LhNr's
    // 12-character bound, so the format error is the only text.
    EXPECT_FALSE(wrongNumber.Valid);
    EXPECT_EQ(wrongNumber.Errors,
              std::vector<std::string>{"Format error in 'LhNr' field of 'AdministratieveEenheid'."});
}

TEST(ComplexTypes, EmptyListsAreNotValidated)
{
    // An empty optional list: not validated (its bounds would refuse it).
    const TVerdict optional =
        Validate(Collective({{"PrUFO", Bedrag10("PrUFO", 1)}, {"WgfList", List(TBDWgfList::StaticClass(), 1, 20, {}, "Wgf")}}));
    EXPECT_TRUE(optional.Valid) << ::testing::PrintToString(optional.Errors);

    // An empty required list: only that it is missing.
    const TVerdict required = Validate(Complex(
        TBDInkomstenverhoudingInitieelType::StaticClass(), "InkomstenverhoudingInitieel",
        {{"NumIV", Range("TBDNumIV", "NumIV", 1, 1, 99999)},
         {"AandIV", Text("TBDAandIV", "AandIV", "0001", 1, 20)},
         {"NatuurlijkPersoon",
          Complex(TBDNatuurlijkPersoonMetAdresType::StaticClass(), "NatuurlijkPersoon", {{"SofiNr", Sofi()}})},
         {"InkomstenperiodeList", List(TBDInkomstenperiodeInitieelTypeList::StaticClass(), 1, 9, {}, "Inkomstenperiode")},
         {"Werknemergegevens", Employee({{"PrUFO", Amount("PrUFO", 3)}})}}));
    // The empty required list yields only the missing-field message, not a message about its
    // bounds.
    EXPECT_FALSE(required.Valid);
    EXPECT_EQ(required.Errors, std::vector<std::string>{
                                   "Required field 'Inkomstenperiode' in 'InkomstenverhoudingInitieel' is not assigned."});
}

TEST(ComplexTypes, AListOutsideItsBoundsSaysHowMany)
{
    // Three items against bounds of 1 to 2; a list read at the top of the document is named
    // 'top-level' in the message.
    const TVerdict verdict = Validate(List(TBDWgfList::StaticClass(), 1, 2, {Wgf(), Wgf(), Wgf()}, "Wgf"));
    EXPECT_FALSE(verdict.Valid);
    EXPECT_EQ(verdict.Errors,
              std::vector<std::string>{"The number of items (3) of the 'top-level' element is invalid. The number of "
                                       "elements has to be between 1 and 2"});
}

TEST(ComplexTypes, ErrorsCollectUpwardsChildFirst)
{
    const Node person = Complex(TBDNatuurlijkPersoonMetAdresType::StaticClass(), "NatuurlijkPersoon",
                                {{"AdresBinnenland", Address(999)}});
    // The postal code 999 is refused. Its own format error comes first, then the parent's error
    // for the field that holds it.
    const TVerdict verdict = Validate(person);
    EXPECT_EQ(verdict.Errors, (std::vector<std::string>{"Format error in 'Pc' field of 'AdresBinnenland'.",
                                                         "Format error in 'AdresBinnenland' field of 'NatuurlijkPersoon'."}));

    // Through a list: the item's texts, then the level that holds the list.
    const Node collective = Collective({{"PrAWF", Bedrag10("PrAWF", 1)},
                                        {"WgfList", List(TBDWgfList::StaticClass(), 1, 20,
                                                         {Complex(TBDWgf::StaticClass(), "Wgf", {})}, "Wgf")}});
    // An empty Wgf lacks both Sect and RisGrp. The item's texts come first, and the collective's
    // error for the Wgf field comes last.
    const TVerdict nested = Validate(collective);
    ASSERT_FALSE(nested.Errors.empty());
    EXPECT_EQ(nested.Errors.front(), "Required field 'Sect' in 'Wgf' is not assigned.");
    EXPECT_EQ(nested.Errors.back(), "Format error in 'Wgf' field of 'CollectieveAangifte'.");
    // Exactly one, so an item's error is not repeated as it collects upwards through the list.
    EXPECT_EQ(nested.CountOf("Required field 'RisGrp' in 'Wgf' is not assigned."), 1u);
}

TEST(ComplexTypes, ABirthDateBeforeTheFirstYearIsAFormatError)
{
    // Gebdat is written as a raw TkelDate property rather than through a helper. Only its format
    // error is counted, so other errors of the person do not affect the check.
    const Node person = Complex(TBDNatuurlijkPersoonMetAdresType::StaticClass(), "NatuurlijkPersoon",
                                {{"SofiNr", Sofi()},
                                 {"Gebdat", Node{"TBDDate", Head("Gebdat", true) + "<TkelDate name=\"Value\">\n" +
                                                                Prop("DateTimeRepr", "Int64", "-86400000") +
                                                                "</TkelDate>\n"}}});
    const TVerdict verdict = Validate(person);
    EXPECT_FALSE(verdict.Valid);
    EXPECT_EQ(verdict.CountOf("Format error in 'Gebdat' field of 'NatuurlijkPersoon'."), 1u)
        << ::testing::PrintToString(verdict.Errors);
}

TEST(ComplexTypes, ARequiredElementThatIsNilIsNotAssigned)
{
    // The document holds nil where Strt should be: counted as missing.
    const TVerdict verdict = Validate(Complex(TBDAdresBinnenlandType::StaticClass(), "AdresBinnenland",
                                              {{"Pc", PostalCode("Pc", 1234, "AB")},
                                               {"Woonpl", Text("TBDWoonpl", "Woonpl", "Zaandam", 1, 24)}}));
    EXPECT_FALSE(verdict.Valid);
    // The nil Strt gives exactly one text, the same one a missing field gives.
    EXPECT_EQ(verdict.Errors, std::vector<std::string>{"Required field 'Strt' in 'AdresBinnenland' is not assigned."});
}

TEST(ComplexTypes, AssignedWhenAnyElementIs)
{
    // An element holding only an empty Strt leaves the type unassigned. The field list still has
    // seven entries, whether or not they are assigned.
    TRead empty = ReadNode(Complex(TBDAdresBuitenlandType::StaticClass(), "AdresBuitenland",
                                   {{"Strt", Text("TBDStrt", "Strt", "", 1, 24, false)}}));
    EXPECT_FALSE(empty.As<TBDComplexType>()->IsAssigned());
    EXPECT_EQ(empty.As<TBDComplexType>()->GetFields()->GetSize(), 7);
    TRead one = ReadNode(Complex(TBDAdresBuitenlandType::StaticClass(), "AdresBuitenland",
                                 {{"Reg", Text("TBDReg", "Reg", "Noord", 1, 24)}}));
    EXPECT_TRUE(one.As<TBDComplexType>()->IsAssigned());
    // Positions are fixed: field 5 is Reg, which is optional, and field 6 is required.
    EXPECT_EQ(one.As<TBDComplexType>()->GetFields()->Field(5)->GetValue(), "Reg");
    EXPECT_FALSE(one.As<TBDComplexType>()->GetFields()->Field(5)->GetRequired());
    EXPECT_TRUE(one.As<TBDComplexType>()->GetFields()->Field(6)->GetRequired());
}

TEST(ComplexTypes, EqualityLooksAtEveryElement)
{
    TRead a = ReadNode(Address(1234));
    TRead same = ReadNode(Address(1234));
    TRead other = ReadNode(Address(1235));
    TRead foreign = ReadNode(ForeignAddress());
    // Equal only when every element matches: one postal digit more, or a different address class,
    // makes them unequal.
    EXPECT_TRUE(a.As<TBDComplexType>()->IsEqual(same.As<TBDComplexType>()));
    EXPECT_FALSE(a.As<TBDComplexType>()->IsEqual(other.As<TBDComplexType>()));
    EXPECT_FALSE(a.As<TBDComplexType>()->IsEqual(foreign.As<TBDComplexType>()));

    TRead list = ReadNode(List(TBDWgfList::StaticClass(), 1, 2, {Wgf(), Wgf()}, "Wgf"));
    TRead shorter = ReadNode(List(TBDWgfList::StaticClass(), 1, 2, {Wgf()}, "Wgf"));
    TRead otherBounds = ReadNode(List(TBDWgfList::StaticClass(), 0, 2, {Wgf(), Wgf()}, "Wgf"));
    // A list equals itself; the item count and the bounds each take part in the comparison.
    EXPECT_TRUE(list.As<TBDComplexType>()->IsEqual(list.As<TBDComplexType>()));
    EXPECT_FALSE(list.As<TBDComplexType>()->IsEqual(shorter.As<TBDComplexType>()));
    EXPECT_FALSE(list.As<TBDComplexType>()->IsEqual(otherBounds.As<TBDComplexType>()));
}

TEST(ComplexTypes, TheRootStartsWithItsVersionAndNamespace)
{
    rtl::Owned<TBDLoonaangifte> declaration(rtl::New<TBDLoonaangifte>());
    // The version and the namespace are checked after CreateStructures has been called on a newly
    // made declaration.
    declaration->CreateStructures();
    EXPECT_EQ(declaration->GetVersion(), "1.0");
    EXPECT_EQ(declaration->GetXMLNameSpace(), "urn:vantrel:loonaangifte:2007-01");
}
