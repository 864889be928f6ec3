// The data-access layer on the report engine: the defaults chain, report
// definitions that name the database, table and query components by class,
// and the query builder's lists, against an embedded database.
#include "frxBDEComponents.h"

#include "Handles.h"
#include "StringList.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Joins every line of every item on every prepared page, each followed by "|"; a report that
// printed the rows Zoë and Jan gives "Zoë|Jan|".
std::string Texts(const report::TReport& Report)
{
    std::string text;
    for (const report::TPreparedPage& page : Report.PreparedPages()->Pages)
        for (const report::TPageItem& item : page.Items)
            for (const std::string& line : item.Lines)
                text += line + "|";
    return text;
}

// Builds a definition holding the given dataset components and one master-data band over DataSet
// that prints the NAME field, so each row yields one text line.
std::string Definition(const std::string& Components, const std::string& DataSet)
{
    return "<report format=\"1\" name=\"Staff\"><datasets>" + Components +
           "</datasets><page><band kind=\"masterdata\" dataset=\"" + DataSet +
           "\" height=\"6\"><text x=\"0\" y=\"0\" width=\"100\" height=\"5\">[" + DataSet +
           ".NAME]</text></band></page></report>";
}

TEST(BDEComponents, DefaultDatabaseChain)
{
    // The chain of defaults objects must start empty, since a leftover object would change every
    // default that is checked below.
    ASSERT_EQ(BDEComponents(), nullptr);
    {
        TfrxBDETable table;
        TfrxBDEQuery query;
        EXPECT_EQ(table.DatabaseName(), "");  // no defaults object: empty
        EXPECT_EQ(query.DatabaseName(), "");
        EXPECT_EQ(query.SessionName(), "");
    }
    // Each new TfrxBDEComponents becomes the head that BDEComponents() returns, and report
    // components created later take their database and session from that head.
    rtl::Owned<TfrxBDEComponents> first(rtl::New<TfrxBDEComponents>());
    first->SetDefaultDatabase("EERSTE");
    rtl::Owned<TfrxBDEComponents> second(rtl::New<TfrxBDEComponents>());
    second->SetDefaultDatabase("TWEEDE");
    second->SetDefaultSession("Sessie-é");
    EXPECT_EQ(BDEComponents(), second.Get());
    {
        TfrxBDETable table;
        TfrxBDEQuery query;
        EXPECT_EQ(table.DatabaseName(), "TWEEDE");  // the newest wins
        EXPECT_EQ(query.DatabaseName(), "TWEEDE");
        EXPECT_EQ(query.SessionName(), "Sessie-é");
    }
    // Freeing one that is not the head leaves the chain sound.
    rtl::Owned<TfrxBDEComponents> third(rtl::New<TfrxBDEComponents>());
    third->SetDefaultDatabase("DERDE");
    // second sits between third and first in the chain; freeing it must relink the chain, so that
    // third is still the head and first is reached once third is freed.
    second.Free();
    EXPECT_EQ(BDEComponents(), third.Get());
    third.Free();
    EXPECT_EQ(BDEComponents(), first.Get());
    {
        TfrxBDEQuery query;
        EXPECT_EQ(query.DatabaseName(), "EERSTE");
        // first never set a session, so its own default "Default" shows here, unlike the empty
        // value given when no defaults object exists.
        EXPECT_EQ(query.SessionName(), "Default");
    }
    first.Free();
    EXPECT_EQ(BDEComponents(), nullptr);
    // With the chain empty again, a new table falls back to an empty database name.
    TfrxBDETable table;
    EXPECT_EQ(table.DatabaseName(), "");
}

TEST(BDEComponents, ReportQueryTakesTheDefaultSessionAndRunsOnTheDefaultDatabase)
{
    // Creates the scratch database registered under DefaultDatabaseName, the name the defaults
    // object below hands to report components.
    TPayrollTestDatabase db;
    db.RunSql("create table STAFF (ID integer, NAME varchar(40));"
              "insert into STAFF values (1, 'Zoë');"
              "insert into STAFF values (2, 'Ömer');"
              "insert into STAFF values (3, 'Jan');");
    rtl::Owned<TfrxBDEComponents> defaults(rtl::New<TfrxBDEComponents>());
    defaults->SetDefaultDatabase(DefaultDatabaseName);
    rtl::Owned<report::TReport> report(rtl::New<report::TReport>());
    // The component class is matched without regard to case: it is lower-case here and mixed case
    // below. SKIP is evaluated as 1 + 1 = 2, so the row with ID 2 is left out and Zoë and Jan
    // remain, in ID order.
    report->LoadFromText(Definition("<component class=\"tfrxbdequery\" name=\"Emp\">"
                                    "<property name=\"SQL\">select NAME from STAFF where ID &lt;&gt; :SKIP order by ID</property>"
                                    "<param name=\"SKIP\" expr=\"1 + 1\"/></component>",
                                    "Emp"));
    auto* query = rtl::As<TfrxBDEQuery>(report->FindComponent("Emp"));
    EXPECT_EQ(query->SessionName(), "Default");
    EXPECT_EQ(query->DatabaseName(), DefaultDatabaseName);
    EXPECT_EQ(query->ParamNames(), std::vector<std::string>{"SKIP"});
    // The report's dataset named Emp is the component's inner query, so the band reads its rows
    // from that query.
    EXPECT_EQ(report->FindDataSet("Emp"), query->Query());
    report->PrepareReport();
    EXPECT_EQ(Texts(*report), "Zoë|Jan|");

    // A table component, bound by name, with the rows in key order.
    report->LoadFromText(Definition("<component class=\"TfrxBDETable\" name=\"Tab\">"
                                    "<property name=\"TableName\">STAFF</property>"
                                    "<property name=\"IndexFieldNames\">NAME</property></component>",
                                    "Tab"));
    EXPECT_EQ(report->FindComponent("Emp"), nullptr);  // the earlier definition's component is gone
    report->PrepareReport();
    // Ordered by NAME in a database with character set NONE, so the order is bytewise: "J" and "Z"
    // sort before the multi-byte "Ö", which gives Jan, Zoë, Ömer.
    EXPECT_EQ(Texts(*report), "Jan|Zoë|Ömer|");
    // Kept for older callers: they change nothing and raise nothing.
    auto* table = rtl::As<TfrxBDETable>(report->FindComponent("Tab"));
    table->Table()->EmptyTable();
    table->Table()->RenameTable("ANDERS");
    report->PrepareReport();
    // The same three rows come back, so neither call altered the table.
    EXPECT_EQ(Texts(*report), "Jan|Zoë|Ömer|");
}

TEST(BDEComponents, DatabaseComponentAndFaultsInDefinitions)
{
    rtl::Owned<report::TReport> report(rtl::New<report::TReport>());
    const std::string database = "<component class=\"TfrxBDEDatabase\" name=\"Db\">"
                                 "<property name=\"DatabaseName\">RAPPORTDB</property>"
                                 "<property name=\"LoginPrompt\">false</property>"
                                 "<property name=\"Params\">USER_NAME=KV\nROLE=LEZER</property></component>";
    // A plain dataset named Host gives the band something to bind to, since the database component
    // reads no rows.
    report->LoadFromText(Definition(database + "<dataset name=\"Host\"/>", "Host"));
    auto* component = rtl::As<TfrxBDEDatabase>(report->FindComponent("Db"));
    // Loading the definition creates the component's connection and registers it under the
    // DatabaseName property.
    EXPECT_EQ(FindKvConnection("RAPPORTDB"), component->Database());  // registered by its name
    EXPECT_FALSE(component->LoginPrompt());
    // The Params text splits at the newline into two lines.
    EXPECT_EQ(component->Params()->Count(), 2);
    EXPECT_FALSE(component->Connected());
    EXPECT_EQ(report->FindDataSet("Db"), nullptr);  // a database reads no rows

    struct Case {
        std::string Components;
        std::string Message;
    };
    // Each definition must be rejected with exactly this message, which names the line, the
    // element and, where one is known, the component.
    const Case cases[] = {
        {"<component class=\"TfrxADOQuery\" name=\"Q\"/>",
         "report definition, line 1, <component>: unknown component class 'TfrxADOQuery'"},
        {"<component class=\"TfrxBDEQuery\" name=\"Q\"><property name=\"Colour\">red</property></component>",
         "report definition, line 1, <component>: 'Q': property 'Colour' of 'Q': no such property"},
        {"<component class=\"TfrxBDEDatabase\" name=\"D\"><property name=\"LoginPrompt\">perhaps</property></component>",
         "report definition, line 1, <component>: 'D': property 'LoginPrompt' of 'D': 'perhaps' is no value of Boolean"},
        {"<component class=\"TfrxBDETable\" name=\"T\"><property name=\"MasterSource\">Nobody</property></component>",
         "report definition, line 1, <component>: 'T': 'Nobody' is no dataset component of the report"},
    };
    // A failed load must leave the report as it was, so the Db component from the earlier load is
    // still found after each failure.
    for (const Case& c : cases) {
        try {
            report->LoadFromText(Definition(c.Components, "Host"));
            ADD_FAILURE() << c.Components;
        } catch (const report::EReportError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // Nothing changed.
        EXPECT_EQ(report->FindComponent("Db"), component);
    }
}

TEST(BDEComponents, QueryBuilderLists)
{
    TPayrollTestDatabase db;
    db.RunSql("create table PAIR (A integer, B varchar(10));");
    rtl::Owned<TfrxBDEQuery> reportQuery(rtl::New<TfrxBDEQuery>());
    reportQuery->SetDatabaseName(DefaultDatabaseName);
    // The query builder engine comes from the report query; the test holds it in Owned and frees
    // it at the end.
    rtl::Owned<TfrxEngineBDE> engine(reportQuery->QBEngine());
    EXPECT_EQ(engine->ResultDataSet(), engine->Query());

    std::vector<TQueryBuilderField> fields;
    // The field list starts with "*" for all columns, then gives the table's columns in order with
    // their field types.
    engine->ReadFieldList("PAIR", fields);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].Name, "*");
    EXPECT_EQ(fields[1].Name, "A");
    EXPECT_EQ(fields[1].DataType, db::TFieldType::ftInteger);
    EXPECT_EQ(fields[2].Name, "B");
    EXPECT_EQ(fields[2].DataType, db::TFieldType::ftString);
    // An unknown table gives an empty list rather than an error, and the three earlier entries are
    // cleared.
    engine->ReadFieldList("NO_SUCH_TABLE", fields);
    EXPECT_TRUE(fields.empty());

    rtl::TStringList tables;
    engine->ReadTableList(&tables);
    EXPECT_GE(tables.IndexOf("PAIR"), 0);
    // TBL_VERSION comes from the default Schema script that TPayrollTestDatabase ran.
    EXPECT_GE(tables.IndexOf("TBL_VERSION"), 0);

    // No connection registered under the name: the list is left empty.
    engine->Query()->SetDatabaseName("NIEMAND");
    // An entry added beforehand must also go, which shows the list is emptied even when no table
    // can be read.
    tables.Add("left over");
    engine->ReadTableList(&tables);
    EXPECT_EQ(tables.Count(), 0);
    engine->ReadFieldList("PAIR", fields);
    EXPECT_TRUE(fields.empty());
}

}  // namespace
