import { describe, expect, it } from "vitest";
import { readTypedTime } from "./typedTime";

describe("readTypedTime", () => {
  it.each([
    ["1346", "13:46"],
    ["1530", "15:30"],
    ["0930", "09:30"],
    ["930", "09:30"],
    ["9", "09:00"],
    ["13", "13:00"],
    ["0", "00:00"],
    ["9:30", "09:30"],
    ["13:46", "13:46"],
    ["13.46", "13:46"],
    [" 07:45 ", "07:45"],
    ["23:59", "23:59"],
    ["2:30 pm", "14:30"],
    ["2:30PM", "14:30"],
    ["12 am", "00:00"],
    ["12pm", "12:00"],
    ["1130a.m.", "11:30"],
    ["1 p", "13:00"],
  ])("reads %j as %s", (typed, value) => {
    expect(readTypedTime(typed)).toEqual({ readable: true, value });
  });

  it.each(["", "   ", "--:00", "--:--", ":00", ":", "--"])("reads %j as a cleared field", (typed) => {
    expect(readTypedTime(typed)).toEqual({ readable: true, value: "" });
  });

  it.each(["24", "2400", "93", "1360", "13:4", "13:460", "12345", "abc", "0 pm", "13 pm", "1:2:3", "13-46"])(
    "refuses %j",
    (typed) => {
      expect(readTypedTime(typed)).toEqual({ readable: false });
    },
  );
});
