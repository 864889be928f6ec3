/*
 * Tests of kelSerializeMessages::GetMessage, which turns a message code, a caller name and an
 * argument list into a TkelMessage. Each message's class, kind, caption and text template follow
 * from its code. The caller name gains "()" and becomes the origin. A code with no row gives one
 * fixed "No such message" error instead.
 */
#include "kelSerializeMessages.h"

#include "kelMessage.h"

#include <gtest/gtest.h>

using kelSerializeMessages::GetMessage;

TEST(kelSerializeMessagesTest, ARowGivesItsKindTitleAndFormattedText)
{
    // Code 1 is an information message, so the object is a TkelIFMessage; the name "TkelVersion"
    // fills the template's only placeholder.
    TkelMessage* message = GetMessage(1, "TkelObjectRegistry.RegisterClass", {"TkelVersion"});
    EXPECT_EQ(message->ClassName(), "TkelIFMessage");
    EXPECT_EQ(message->Origin(), "TkelObjectRegistry.RegisterClass()");
    EXPECT_EQ(message->Code(), 1);
    EXPECT_EQ(message->Caption(), "Metaclass registered");
    EXPECT_EQ(message->Text(), "Metaclass 'TkelVersion' registered.");
    message->Free();
}

TEST(kelSerializeMessagesTest, KindsAndTemplates)
{
    // One row of the table: the code asked for and the kind, caption and text it must produce with
    // the arguments A to E.
    struct Case {
        int32_t code;
        TkelMessageType type;
        const char* caption;
        const char* text;
    };
    // One argument list fits every row below: the placeholders take them in order.
    const Case cases[] = {
        {2, mtkWarning, "Metaclass already registered", "Metaclass 'A' already registered."},
        {4, mtkWarning, "Cannot unregister metaclass", "Cannot unregister metaclass 'A': not yet registered."},
        {1100, mtkDebug, "Object referencing", "Writer : object referencing is turned A."},
        {1220, mtkDebug, "End writing", "Writer : exit : writing property 'A' of type 'B'."},
        {1332, mtkError, "Error writing property", "Cannot write property: type 'A' not supported for property 'B'."},
        {1335, mtkDebug, "Error writing object",
         "Cannot write object: the A relation 'B' from 'C' to 'D' does not contain object type 'E'."},
        {3001, mtkDebug, "Object referencing", "Reader : object referencing is turned A."},
        {3522, mtkError, "Cannot create object", "Metaclass 'A' unregistered: instance cannot be instantiated."},
        {3528, mtkError, "Error reading property",
         "Cannot read property: incorrect type 'A' for property 'B', expected 'C'."},
        {3913, mtkDebug, "End reading", "Reader : exit : reading tree item 'A'."},
        {4300, mtkError, "Error loading XML file", "Error loading XML file 'A': B."},
        {4310, mtkError, "Error loading XML file",
         "Error loading XML file 'A': no root node or multiple root nodes found."},
    };
    for (const Case& c : cases) {
        // All five arguments go to every code, so a template with fewer placeholders leaves the
        // rest unused; code 2 takes only "A".
        TkelMessage* message = GetMessage(c.code, "TkelBinaryWriter.WriteObject", {"A", "B", "C", "D", "E"});
        EXPECT_EQ(message->GetMessageType(), c.type) << c.code;
        EXPECT_EQ(message->Code(), c.code);
        EXPECT_EQ(message->Caption(), c.caption) << c.code;
        EXPECT_EQ(message->Text(), c.text) << c.code;
        EXPECT_EQ(message->Origin(), "TkelBinaryWriter.WriteObject()");
        message->Free();
    }

    // Arguments can mix strings and numbers: the integer 42 appears in the text as "42".
    TkelMessage* message = GetMessage(3558, "R", {"Employees", "Owner", 42});
    EXPECT_EQ(message->Text(), "No record found in dataset Employees for relation Owner with identifier 42");
    message->Free();
    message = GetMessage(1100, "W", {"on"});
    EXPECT_EQ(message->Text(), "Writer : object referencing is turned on.");
    message->Free();
}

TEST(kelSerializeMessagesTest, AnUnknownCodeGivesTheNoSuchMessageError)
{
    // Neither 0, 42, 5 nor -1 has a row. Asking for 999998 itself also gives the error message,
    // whose own code is 999998.
    for (int32_t code : {0, 42, 5, 999998, -1}) {
        TkelMessage* message = GetMessage(code, "X", {"ignored"});
        EXPECT_EQ(message->ClassName(), "TkelERMessage");
        EXPECT_EQ(message->Origin(), "GetMessage()");
        EXPECT_EQ(message->Code(), 999998);
        EXPECT_EQ(message->Caption(), "No such message");
        if (code == 42) {
            // The missing code is shown with six digits, 42 as '000042', and the caller as 'X()'.
            EXPECT_EQ(message->Text(), "Message '000042' not found, not able to service caller 'X()'.");
        }
        message->Free();
    }
}
