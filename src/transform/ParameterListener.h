#pragma once

class Parameter;

// Told of every option change of one transform, before its parameterChanged signal goes out: the
// item hosting the transform listens so rather than through a connection, which would weigh some
// hundreds of bytes on both objects for each of the hundred thousand items a document may hold.
class ParameterListener
{
public:
    virtual void onParameterChanged(Parameter *parameter) = 0;

protected:
    ~ParameterListener() = default;
};
