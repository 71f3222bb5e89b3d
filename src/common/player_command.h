#pragma once

// What the user asks of the player, by whatever way it comes: a key, a menu entry, the player's context menu, a
// media key, the desktop's media control. Each way translates into one of these; the player's owner decides what
// it does in the player's state.
enum class PlayerCommand
{
    ToggleFullscreen, // F11, 全屏 / 退出全屏
    Escape,           // Esc: stays on an episode that ended rather than going on to the next; leaves fullscreen
    PlayPause,        // Space, 暂停 / 继续播放, the play/pause key
    Play,             // goes on where it stood; nothing while it plays
    Pause,            // stops where it stands; nothing while paused
    Stop,             // as Pause: an episode stopped would start again from its first frame
    Next,             // the next episode of the playlist that plays
    Previous,         // the one before
    Raise,            // brings forward what the user can use: the main window, or a window that holds it
    Quit,             // ends the program as closing the main window does
};
