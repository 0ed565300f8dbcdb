#pragma once
// Stand-in: the AppKit workspace classes the uiprobe backend uses, written from Apple's
// documentation (see ../README.md). Objective-C only; test-only, compiled and never run.

#import <Foundation/Foundation.h>

@interface NSRunningApplication : NSObject
@property(readonly) pid_t processIdentifier;
@property(readonly, copy) NSString* localizedName;
@property(readonly, copy) NSString* bundleIdentifier;
@end

@interface NSWorkspace : NSObject
@property(class, readonly, strong) NSWorkspace* sharedWorkspace;
@property(readonly, copy) NSArray<NSRunningApplication*>* runningApplications;
@property(readonly, strong) NSRunningApplication* frontmostApplication;
@end
