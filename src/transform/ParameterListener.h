#pragma once

class Parameter;

// Told of every option change of one transform: the item hosting the transform listens so rather
// than through a connection, which would weigh some hundreds of bytes on both objects for each of
// the hundred thousand items a document may hold. The item passes an edit on to its scene
// (GraphScene::optionChanged), where auto run and the item's panel hear of it.
class ParameterListener
{
public:
    virtual void onParameterChanged(Parameter *parameter) = 0;

protected:
    ~ParameterListener() = default;
};
